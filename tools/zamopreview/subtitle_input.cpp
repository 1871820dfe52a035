// The subtitle file found, read, and converted when the overlay can't read
// it, in the order of that work (LoadPreviewCues).
#include "subtitle_input.h"

#include <stdlib.h>
#include <string.h>

#include <new>
#include <string>
#include <utility>
#include <vector>

#include "tools/common/cli/exit_status.h"
#include "tools/common/formats/subtitle_formats.h"
#include "tools/common/io/file_platform.h"
#include "tools/common/io/find_file.h"
#include "tools/common/io/read_file.h"
#include "tools/common/text/ascii_case.h"
#include "tools/common/text/code_pages.h"
#include "tools/common/text/string_format.h"

namespace zamo::zamopreview {

namespace {

const char kTool[] = "zamopreview: ";
// The overlay's own subtitle files: read as it reads them, whatever they hold.
const char kOverlayExtension[] = ".bis";
// What a conversion writes when --codepage names no page.
const char kDefaultOutputPage[] = "iso-8859-1";

// --- The cue file in memory ----------------------------------------------

struct MemoryFile {
  const std::string* bytes;
  size_t at;
};

// The context is the bytes: every opening reads them, whatever the name.
void* MemoryOpen(void* context, const char*) {
  return new (std::nothrow) MemoryFile{static_cast<const std::string*>(context), 0};
}

size_t MemoryRead(void*, void* file, void* buffer, size_t bytes) {
  MemoryFile* f = static_cast<MemoryFile*>(file);
  const size_t left = f->bytes->size() - f->at;
  if (bytes > left) bytes = left;
  memcpy(buffer, f->bytes->data() + f->at, bytes);
  f->at += bytes;
  return bytes;
}

void MemoryClose(void*, void* file) { delete static_cast<MemoryFile*>(file); }

// --- The steps -------------------------------------------------------------

int Fail(PreviewCues* cues, const subconv::MessageSink& err, const std::string& line) {
  cues->failure = line;
  err(kTool + line + "\n");
  return kExitFailed;
}

bool IsOverlayFile(const std::string& path, const std::string& bytes) {
  if (EndsWithNoCase(path, kOverlayExtension)) return true;
  const SubtitleFormat* format = RecognizeSubtitleFormat(bytes);
  return format && format->frame_based;
}

// The reader makes a cue of every piece whose first character is "{"; a
// piece that runs on from the previous one (a line longer than a piece)
// begins on that one's line.
struct LineScan {
  uint32_t next_line;
  std::vector<uint32_t>* cue_lines;
};

void VisitPiece(void* context, const char* piece, size_t length) {
  LineScan* scan = static_cast<LineScan*>(context);
  const uint32_t line = scan->next_line;
  if (piece[length - 1] == '\n') ++scan->next_line;
  if (piece[0] == '{') scan->cue_lines->push_back(line);
}

// Each line of subconv's report, prefixed by the name of the file it is about.
void PassReport(const std::string& name, const std::string& lines, const subconv::MessageSink& err) {
  std::string prefixed;
  for (size_t at = 0; at < lines.size();) {
    size_t end = lines.find('\n', at);
    end = end == std::string::npos ? lines.size() : end + 1;
    prefixed += name + ": " + lines.substr(at, end - at);
    at = end;
  }
  if (!prefixed.empty()) err(prefixed);
}

// The overlay draws each byte as the font's character of that code: only a
// font made for the page that holds the text shows it all, written in that
// page, which the font's record makes the default.
std::string LostCharactersWarning(const subconv::LostCharacters& lost, const CodePage& page,
                                  const CodePage* font_page) {
  const std::string lacked = StringFormat(
      "the subtitles are written in %s, which lacks %llu %s of the text, "
      "written otherwise (subconv's report above lists them)",
      page.name, static_cast<unsigned long long>(lost.characters), lost.characters == 1 ? "character" : "characters");
  if (!lost.keeping) return lacked + "; no code page the overlay can show holds them all";
  if (lost.keeping == font_page)
    return lacked + "; the font's own " + font_page->name + " holds them: leave out --codepage";
  return lacked + "; " + lost.keeping->name + " holds them: make the font with subfont --codepage " +
         lost.keeping->name + " and preview with it, and the text is written in the page it records";
}

int Convert(const PreviewMovie& movie, const SubtitleInput& input, std::string source, PreviewCues* cues,
            const subconv::MessageSink& err) {
  subconv::ConvertOptions options{};
  options.fps = movie.rate;
  options.output_page = input.code_page ? input.code_page : FindCodePage(kDefaultOutputPage);
  options.cue_lines = &cues->cue_lines;
  subconv::LostCharacters lost{};
  options.lost = &lost;
  const subconv::ConvertStatus status =
      subconv::ConvertSubtitles(std::move(source), options, cues->bytes,
                                [&cues, &err](const std::string& lines) { PassReport(cues->path, lines, err); });
  if (status == subconv::kConvertFailed) {
    cues->bytes.clear();
    cues->cue_lines.clear();
    return Fail(cues, err, cues->path + ": not converted to the overlay's form (subconv's report above says why)");
  }
  if (lost.lacked) {
    err(cues->path + ": warning: " + LostCharactersWarning(lost, *options.output_page, input.font_page) + "\n");
    return kExitFindings;
  }
  return status == subconv::kConvertedWithLosses ? kExitFindings : kExitClean;
}

}  // namespace

overlay::CueFileIo CueFileIoOver(const std::string& bytes) {
  return {MemoryOpen, MemoryRead, MemoryClose, overlay::kStdioCueFileIo.allocate, const_cast<std::string*>(&bytes)};
}

const overlay::CueTable* OverlayLoadPreviewCues(overlay::OverlayState& s, const PreviewCues& cues) {
  const overlay::CueFileIo io = CueFileIoOver(cues.bytes);
  return overlay::OverlayLoadCues(s, cues.path.c_str(), &io);
}

std::string OwnSubtitlePath(const std::string& movie) {
  char path[overlay::kSubtitlePathBytes];
  overlay::MakeSubtitlePath(movie.c_str(), path);
  std::string found;
  return FindFileIgnoringCase(path, found) ? found : std::string(path);
}

int LoadPreviewCues(const PreviewMovie& movie, const SubtitleInput& input, PreviewCues* cues,
                    const subconv::MessageSink& err) {
  *cues = PreviewCues{};
  const bool own = input.subtitles.empty();
  if (own) {
    cues->path = OwnSubtitlePath(movie.path);
  } else {
    cues->path = input.subtitles;
  }
  FileIdentity identity;
  if (InspectPath(cues->path.c_str(), identity) == kPathMissing) {
    if (own) {
      cues->absent = true;
      return kExitClean;
    }
    return Fail(cues, err,
                cues->path + (PlatformIsUnmatchedPattern(cues->path.c_str()) ? " matches no file" : ": not found"));
  }
  std::string bytes, error;
  if (!ReadWholeFile(*input.io, cues->path, bytes, error)) return Fail(cues, err, error);

  int status = kExitClean;
  const overlay::CueFileIo io = CueFileIoOver(cues->bytes);
  if (IsOverlayFile(cues->path, bytes)) {
    cues->bytes = std::move(bytes);
    LineScan scan = {1, &cues->cue_lines};
    overlay::ReadCueFilePieces(cues->path.c_str(), VisitPiece, &scan, &io);
  } else {
    cues->converted = true;
    try {
      status = Convert(movie, input, std::move(bytes), cues, err);
    } catch (const std::bad_alloc&) {
      cues->bytes.clear();
      return Fail(cues, err, cues->path + ": not enough memory to convert it");
    }
    if (status == kExitFailed) return status;
  }
  cues->table.reset(overlay::LoadCueFile(cues->path.c_str(), &io));
  if (!cues->table) return Fail(cues, err, cues->path + ": not enough memory for its cues");
  // The lists agree but where the overlay's reading stops early (a byte
  // 0x1A) or an output line holds none of subconv's cues.
  cues->cue_lines.resize(cues->table->count, 0);
  return status;
}

}  // namespace zamo::zamopreview
