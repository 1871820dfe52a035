// Checking one subtitle file: the overlay's own open, reader, layout and cue
// schedule run against a simulated movie, then every finding that tells the
// author where the overlay shows the file otherwise than meant.
//
// The schedule is driven by the overlay's UpdateActiveCue, called only on
// the frames where it can change anything: frame 1, the start frames while
// no cue shows, and the end frame of the cue that shows. On every other
// frame the overlay finds nothing new (no cue starts on it, or the active
// cue's end is still above it), so skipping them changes nothing, and a cue
// that lasts two billion frames costs one call. Drawing the same lines again
// writes the same pixels, so drawing once when a cue starts leaves the
// destination as the overlay leaves it on that cue's first frame.
#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "code_pages.h"
#include "cue_file.h"
#include "draw.h"
#include "overlay.h"
#include "png_output.h"
#include "subcheck.h"
#include "utf8.h"
#include "video_library.h"
#include "wrap.h"

namespace {

// A text quoted in a message is cut after this many bytes.
const size_t kQuoteBytes = 40;
// Text mode ends the file at this byte.
const unsigned char kEndOfFileByte = 0x1A;
// The bytes that Windows-1252 uses for punctuation and ISO 8859-1 leaves to controls.
const unsigned char kWindows1252First = 0x80, kWindows1252Last = 0x9F;
// The style tags of other frame-based formats, "{y:i}" and the like.
const char kStyleTagLetters[] = "ycfspohYCFSPOH";
const size_t kStyleTagMaxBytes = 64;

#define SUBCHECK_FINDING_NAME(kind, name) name,
const char* const kFindingKindNames[] = {SUBCHECK_FINDINGS(SUBCHECK_FINDING_NAME)};
#undef SUBCHECK_FINDING_NAME

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  int length = vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(length > 0 ? size_t(length) : 0, '\0');
  if (length > 0) vsnprintf(&text[0], text.size() + 1, format, again);
  va_end(again);
  return text;
}

// A text for a message: decoded, in quotes, cut after kQuoteBytes bytes.
std::string Quote(const std::string& bytes, const CodePage* page) {
  std::string shown = bytes.size() > kQuoteBytes ? bytes.substr(0, kQuoteBytes) : bytes;
  return "\"" + DecodeText(shown, page, true) + (bytes.size() > kQuoteBytes ? "...\"" : "\"");
}

const char* PageName(const CodePage* page) { return page ? page->name : "ISO 8859-1"; }

// --- The file as the reader sees it -------------------------------------

// Where each piece of the file begins, and the findings about pieces that
// the reader passes over.
struct PieceScan {
  uint32_t next_line;               // source line of the next piece
  std::vector<uint32_t> cue_lines;  // one per cue, in file order
  std::vector<Finding> findings;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The reader makes a cue of every piece whose first character is "{"; a
// piece that runs on from the previous one (a line longer than a piece)
// begins on that one's line.
void VisitPiece(void* context, const char* piece, size_t length) {
  PieceScan* scan = static_cast<PieceScan*>(context);
  const uint32_t line = scan->next_line;
  if (piece[length - 1] == '\n') ++scan->next_line;
  if (piece[0] == '{') {
    scan->cue_lines.push_back(line);
    return;
  }
  size_t i = 0;
  while (IsBlank(piece[i])) ++i;
  if (i > 0 && piece[i] == '{') {
    scan->findings.push_back({kFindingSpaceBeforeBrace, line, 0,
                              "this line begins with a space before its \"{\", so the overlay passes over it "
                              "and its cue is lost; remove what stands before the \"{\""});
  }
}

// Findings in the raw bytes, which the reader's text mode hides: a
// byte-order mark, and a 0x1A before the end.
void CheckRawBytes(const std::string& raw, std::vector<Finding>* findings) {
  if (raw.compare(0, 3, "\xEF\xBB\xBF") == 0 && raw.size() > 3 && raw[3] == '{') {
    findings->push_back({kFindingByteOrderMark, 1, 0,
                         "the file begins with a UTF-8 byte-order mark, so its first line doesn't begin "
                         "with \"{\" and the cue on it is never loaded; save the file without the mark "
                         "(as ISO 8859-1), or convert it with subconv"});
  } else if (raw.compare(0, 2, "\xFF\xFE") == 0 || raw.compare(0, 2, "\xFE\xFF") == 0) {
    findings->push_back({kFindingByteOrderMark, 1, 0,
                         "the file is saved as UTF-16, but the overlay reads one byte per character and "
                         "finds no cue in it; save it as ISO 8859-1, or convert it with subconv"});
  }
  size_t at = raw.find(static_cast<char>(kEndOfFileByte));
  if (at == std::string::npos) return;
  // A 0x1A as the very last thing (an old end-of-file mark) hides nothing.
  size_t rest = raw.find_first_not_of(std::string("\r\n \t\x1A", 6), at);
  if (rest == std::string::npos) return;
  uint32_t line = 1 + static_cast<uint32_t>(std::count(raw.begin(), raw.begin() + at, '\n'));
  findings->push_back({kFindingEndOfFileByte, line, 0,
                       "a byte 0x1A stands on this line, and it ends the file on Windows: nothing after it "
                       "is read; remove it"});
}

bool ReadRawFile(const std::string& path, std::string* raw, std::string* error) {
  FILE* file = fopen(path.c_str(), "rb");
  if (!file) {
    *error = path + ": cannot be read: " + strerror(errno);
    return false;
  }
  char buffer[65536];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, file)) > 0) raw->append(buffer, got);
  bool failed = ferror(file) != 0;
  fclose(file);
  if (failed) *error = path + ": cannot be read";
  return !failed;
}

// --- The simulated movie ------------------------------------------------

// The cue that became active on `first` and was drawn to `last`.
struct Activation {
  uint32_t cue;
  uint32_t first;
  uint32_t last;
  bool to_movie_end;
};

struct Glyphs {
  bool in_font[256];   // the face's character map has a glyph for the code
};

void FindGlyphs(FT_Face face, Glyphs* glyphs) {
  for (int code = 0; code < 256; ++code) glyphs->in_font[code] = FT_Get_Char_Index(face, code) != 0;
}

std::vector<std::string> LinesOf(const OverlayView& view) {
  return std::vector<std::string>(view.lines, view.lines + view.line_count);
}

// The wrap of a cue that is never shown, by the overlay's own wrapper.
std::vector<std::string> WrapForReport(const char* text, uint8_t chars_per_line) {
  std::vector<char> buffers(kLineCount * (size_t(chars_per_line) + 1));
  char* lines[kLineCount];
  for (uint32_t l = 0; l < kLineCount; ++l) lines[l] = &buffers[l * (size_t(chars_per_line) + 1)];
  WrapText(text, chars_per_line, lines);
  std::vector<std::string> result;
  for (char* line : lines) {
    if (line[0] == '\0') break;
    result.push_back(line);
  }
  return result;
}

// What follows the wrapped lines in the text, leading spaces skipped: each
// line is the text from where the previous one stopped, after its spaces.
std::string DroppedText(const std::string& text, const std::vector<std::string>& lines) {
  size_t p = 0;
  for (const std::string& line : lines) {
    while (p < text.size() && text[p] == ' ') ++p;
    p += line.size();
  }
  while (p < text.size() && text[p] == ' ') ++p;
  return p < text.size() ? text.substr(p) : std::string();
}

std::string DestinationPngName(const CueReport& cue) {
  return Format("cue-%04u-frame-%d.png", cue.index, cue.start_frame);
}

// Runs the overlay's schedule over the movie; fills `activations` in frame
// order and each shown cue's wrapped lines. With a PNG directory it also
// draws each starting cue, as the copy call of that frame does, and writes
// the destination. False when a PNG can't be written.
bool PlayMovie(const SubcheckOptions& options, OverlayState& s, std::vector<uint8_t>& destination,
               std::vector<CueReport>& cues, std::vector<Activation>* activations, std::string* error) {
  uint32_t handle_words[kMovieFrameWordIndex + 1] = {};
  MovieHandle handle = handle_words;

  std::vector<uint32_t> starts;
  for (uint32_t i = 1; i <= s.cues->count; ++i) {
    int32_t start = s.cues->entries[i].start_frame;
    if (start >= int32_t(kFirstFrame)) starts.push_back(uint32_t(start));
  }
  std::sort(starts.begin(), starts.end());
  starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
  size_t next_start = 0;

  uint32_t frame = kFirstFrame;
  handle_words[kMovieFrameWordIndex] = frame;
  // The first copy call lays out and blanks the destination, then schedules and draws.
  OverlayCopy(s, handle, destination.data(), options.pitch, options.height);
  for (;;) {
    if (!activations->empty() && activations->back().last == 0) activations->back().last = frame - 1;
    if (s.active_cue) {
      CueReport& cue = cues[s.active_cue - 1];
      activations->push_back({s.active_cue, frame, 0, false});
      cue.shown = true;
      cue.lines = LinesOf(ViewOverlay(s));
      if (!options.png_dir.empty()) {
        if (frame != kFirstFrame) DrawLines(s);
        std::string png = options.png_dir + "/" + DestinationPngName(cue);
        if (!WriteDestinationPng(png, s.layout, destination.data(), options.pitch)) {
          *error = png + ": cannot be written";
          return false;
        }
      }
    }

    uint64_t next;
    if (s.active_cue) {
      // The active cue stays while its end frame, unsigned, is above the frame.
      uint32_t end = static_cast<uint32_t>(s.cues->entries[s.active_cue].end_frame);
      next = std::max<uint64_t>(uint64_t(frame) + 1, end);
      if (next > kLastFrame) {
        activations->back().last = kLastFrame;
        activations->back().to_movie_end = true;
        return true;
      }
    } else {
      while (next_start < starts.size() && starts[next_start] <= frame) ++next_start;
      if (next_start == starts.size()) return true;
      next = starts[next_start];
    }
    frame = static_cast<uint32_t>(next);
    handle_words[kMovieFrameWordIndex] = frame;
    UpdateActiveCue(s, handle);
  }
}

// --- Findings about a cue's text ----------------------------------------

// True when every byte from 0x80 up belongs to a valid UTF-8 sequence and
// there is at least one; `first` gets the first sequence.
bool IsUtf8Text(const std::string& text, std::string* first, size_t* sequences) {
  *sequences = 0;
  for (size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    char32_t character;
    const size_t length = DecodeUtf8At(text, i, &character);
    if (length < 2) return false;
    if (*sequences == 0) *first = text.substr(i, length);
    ++*sequences;
    i += length;
  }
  return *sequences > 0;
}

std::string HexBytes(const std::string& bytes) {
  std::string hex;
  for (unsigned char b : bytes) hex += Format("%s%02X", hex.empty() ? "" : " ", b);
  return hex;
}

// The first "{y:i}"-style tag in the text, or empty.
std::string FirstStyleTag(const std::string& text) {
  for (size_t i = 0; i + 3 < text.size(); ++i) {
    if (text[i] != '{' || !strchr(kStyleTagLetters, text[i + 1]) || text[i + 1] == '\0' || text[i + 2] != ':')
      continue;
    size_t close = text.find('}', i + 3);
    if (close != std::string::npos && close - i < kStyleTagMaxBytes) return text.substr(i, close - i + 1);
  }
  return std::string();
}

// A frame rate as the first line of other players' files: "25", "23.976".
bool IsFrameRateText(const std::string& text) {
  size_t i = 0, digits = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  while (i < text.size() && text[i] == ' ') ++i;
  return digits > 0 && i == text.size();
}

// The activation that shows on `frame`, from those in frame order.
const Activation* ShowingOn(const std::vector<Activation>& activations, uint32_t frame) {
  auto after = std::upper_bound(activations.begin(), activations.end(), frame,
                                [](uint32_t f, const Activation& a) { return f < a.first; });
  if (after == activations.begin()) return nullptr;
  const Activation& a = *(after - 1);
  return frame <= a.last ? &a : nullptr;
}

void CheckSchedule(const std::vector<CueReport>& cues, const std::vector<Activation>& activations,
                   uint32_t first_of_start_index, const CueReport& cue, std::vector<Finding>* findings) {
  const uint32_t i = cue.index;
  if (cue.start_frame < int32_t(kFirstFrame)) {
    findings->push_back({kFindingBeforeFirstFrame, cue.line, i,
                         Format("cue %u is never shown: it starts on frame %d, and a movie's first frame is 1; "
                                "start it on frame 1 or later",
                                i, cue.start_frame)});
    return;
  }
  if (!cue.shown && first_of_start_index != i) {
    const CueReport& first = cues[first_of_start_index - 1];
    findings->push_back({kFindingSameStartFrame, cue.line, i,
                         Format("cue %u is never shown: cue %u (line %u) starts on the same frame %d, and only "
                                "the first cue of a frame is ever found; give this one a later start frame, or "
                                "join the two texts in one cue",
                                i, first.index, first.line, cue.start_frame)});
  } else if (!cue.shown) {
    const Activation* showing = ShowingOn(activations, uint32_t(cue.start_frame));
    if (showing) {
      const CueReport& other = cues[showing->cue - 1];
      if (showing->to_movie_end) {
        findings->push_back({kFindingHiddenByActiveCue, cue.line, i,
                             Format("cue %u is never shown: on its start frame %d cue %u (line %u) is showing, "
                                    "and that one doesn't end before the movie does; end cue %u on frame %d at "
                                    "the latest",
                                    i, cue.start_frame, other.index, other.line, other.index, cue.start_frame)});
      } else {
        findings->push_back({kFindingHiddenByActiveCue, cue.line, i,
                             Format("cue %u is never shown: on its start frame %d cue %u (line %u) is showing, "
                                    "until frame %u; start this one on frame %u or later, or end cue %u on "
                                    "frame %d at the latest",
                                    i, cue.start_frame, other.index, other.line, showing->last,
                                    showing->last + 1, other.index, cue.start_frame)});
      }
    }
  }
  // A frame-rate line gets its own finding, which says to delete it.
  if (cue.start_frame == int32_t(kFirstFrame) && IsFrameRateText(cue.text)) return;
  if (cue.end_frame < 0) {
    findings->push_back({kFindingEndNotAfterStart, cue.line, i,
                         Format("cue %u has the end frame %d, which the overlay reads as a frame beyond every "
                                "movie's end: once shown it stays until the movie ends, and no later cue is "
                                "shown; give it an end frame after its start frame %d",
                                i, cue.end_frame, cue.start_frame)});
  } else if (cue.end_frame <= cue.start_frame) {
    findings->push_back({kFindingEndNotAfterStart, cue.line, i,
                         Format("cue %u ends on frame %d, not after its start frame %d, so it is drawn on frame "
                                "%d only; give it an end frame after its start (the end frame is the first "
                                "frame without it)",
                                i, cue.end_frame, cue.start_frame, cue.start_frame)});
  }
}

void CheckText(const SubcheckOptions& options, const FileReport& report, const OverlayState& s,
               const Glyphs& glyphs, const CueReport& cue, std::vector<Finding>* findings) {
  const uint32_t i = cue.index;
  const std::string& text = cue.text;
  const CodePage* page = options.code_page;

  if (text.find_first_not_of(' ') == std::string::npos) {
    if (cue.shown) {
      findings->push_back({kFindingEmpty, cue.line, i,
                           Format("cue %u has no text: it draws nothing, yet while it lasts (%s) no other cue "
                                  "can start; delete the line, or give it a text",
                                  i, ShownFrames(cue).c_str())});
    } else {
      findings->push_back({kFindingEmpty, cue.line, i,
                           Format("cue %u has no text and draws nothing; delete the line, or give it a text", i)});
    }
    return;
  }

  if (cue.start_frame == int32_t(kFirstFrame) && IsFrameRateText(text)) {
    findings->push_back({kFindingFrameRateLine, cue.line, i,
                         Format("cue %u is the frame-rate line of another player's format: the overlay draws %s "
                                "as a subtitle on frame 1; delete the line (and if the file was timed at "
                                "another frame rate, convert it with subconv --fps)",
                                i, Quote(text, page).c_str())});
  }

  if (report.chars_per_line > 0) {
    std::string dropped = DroppedText(text, cue.lines);
    if (!dropped.empty()) {
      findings->push_back({kFindingTextDropped, cue.line, i,
                           Format("cue %u needs more than three lines: %s is not shown; shorten the text, or "
                                  "split it into two cues",
                                  i, Quote(dropped, page).c_str())});
    }
    for (size_t l = 0; l < cue.lines.size(); ++l) {
      int32_t width = MeasureLine(s, cue.lines[l].c_str());
      if (width > int32_t(report.display_width)) {
        findings->push_back({kFindingLineTooWide, cue.line, i,
                             Format("cue %u: its wrapped line %u, %s, is %d pixels wide, wider than the "
                                    "display's %u, so its ends are cut off; use fewer or narrower characters",
                                    i, unsigned(l + 1), Quote(cue.lines[l], page).c_str(), width,
                                    report.display_width)});
      }
    }
  }

  if (text.find('|') != std::string::npos) {
    findings->push_back({kFindingBarLineBreak, cue.line, i,
                         Format("cue %u: \"|\" is drawn as a character, not as a line break; the overlay "
                                "breaks lines by itself: put a space in its place",
                                i)});
  }
  std::string tag = FirstStyleTag(text);
  if (!tag.empty()) {
    findings->push_back({kFindingStyleTag, cue.line, i,
                         Format("cue %u: the tag %s is drawn as text; the overlay has no styles: remove it", i,
                                Quote(tag, page).c_str())});
  }

  // Bytes that show otherwise than meant. Those of UTF-8 sequences are
  // reported once, as UTF-8.
  std::string first_sequence;
  size_t sequences = 0;
  bool utf8 = IsUtf8Text(text, &first_sequence, &sequences);
  if (utf8) {
    std::string more = sequences > 1 ? Format(", and %u more like it", unsigned(sequences - 1)) : "";
    findings->push_back({kFindingUtf8, cue.line, i,
                         Format("cue %u is saved as UTF-8: \"%s\" (bytes %s) shows as the %u characters %s%s; "
                                "save the file as %s, or convert it with subconv",
                                i, first_sequence.c_str(), HexBytes(first_sequence).c_str(),
                                unsigned(first_sequence.size()), Quote(first_sequence, page).c_str(), more.c_str(),
                                PageName(page))});
  }
  std::string windows1252, undefined, missing;
  size_t missing_count = 0;
  bool seen[256] = {};
  for (unsigned char b : text) {
    if (seen[b] || (utf8 && b >= 0x80)) continue;
    seen[b] = true;
    std::string byte(1, static_cast<char>(b));
    if (page && page->to_unicode[b] == kNoCharacter) {
      undefined += Format("%s0x%02X", undefined.empty() ? "" : ", ", b);
    } else if (glyphs.in_font[b]) {
      continue;
    } else if (!page && b >= kWindows1252First && b <= kWindows1252Last) {
      const CodePage* windows = FindCodePage("windows-1252");
      std::string meant;
      if (windows && windows->to_unicode[b] != kNoCharacter) meant = " " + DecodeText(byte, windows, true);
      windows1252 += Format("%s0x%02X%s", windows1252.empty() ? "" : ", ", b, meant.c_str());
    } else {
      ++missing_count;
      missing += Format("%s%s (byte 0x%02X)", missing.empty() ? "" : ", ", Quote(byte, page).c_str(), b);
    }
  }
  if (!windows1252.empty()) {
    findings->push_back({kFindingWindows1252Byte, cue.line, i,
                         Format("cue %u holds the Windows-1252 punctuation %s, which ISO 8859-1 doesn't have: "
                                "the font draws its missing-glyph box for each; write plain characters instead "
                                "(\" ' - ...), or convert the file with subconv",
                                i, windows1252.c_str())});
  }
  if (!undefined.empty()) {
    findings->push_back({kFindingUndefinedByte, cue.line, i,
                         Format("cue %u holds %s, which %s doesn't define: the font draws its missing-glyph box "
                                "for each; remove or replace them",
                                i, undefined.c_str(), PageName(page))});
  }
  if (!missing.empty()) {
    findings->push_back({kFindingMissingGlyph, cue.line, i,
                         Format("cue %u: the font has no glyph for %s, and draws its missing-glyph box in %s "
                                "place; use other characters, or a font that has them",
                                i, missing.c_str(), missing_count == 1 ? "its" : "their")});
  }
}

// A geometry at which the overlay draws no text at all.
void CheckGeometry(const FileReport& report, std::vector<Finding>* findings) {
  if (report.chars_per_line == 0) {
    std::string why = report.font_pixel_size == 0
                          ? Format("at %u rows the font pixel size is 0", report.height)
                          : Format("at %u rows the overlay has no display width (it keeps the one of the last "
                                   "movie of a height it knows, and has none before)",
                                   report.height);
    findings->push_back({kFindingNothingDrawn, 0, 0,
                         why + ", so no line holds a character and no subtitle is drawn; check --height"});
  } else if (report.bits_per_pixel != 16 && report.bits_per_pixel != 32) {
    findings->push_back({kFindingNothingDrawn, 0, 0,
                         Format("at %u bits per pixel (pitch %u) the overlay draws no text; only 16- and 32-bit "
                                "destinations get subtitles; check --pitch",
                                report.bits_per_pixel, report.pitch)});
  }
}

}  // namespace

const char* FindingKindName(FindingKind kind) { return kFindingKindNames[kind]; }

CheckResult CheckFile(const SubcheckOptions& options, const std::string& path, FileReport* report) {
  *report = FileReport{};
  report->path = path;
  std::string raw;
  if (!ReadRawFile(path, &raw, &report->error)) return kFileUnreadable;

  PieceScan scan = {1, {}, {}};
  if (!ReadCueFilePieces(path.c_str(), VisitPiece, &scan)) {
    report->error = path + ": cannot be read";
    return kFileUnreadable;
  }

  // The overlay's own open, without a movie path, opens the font; the cue
  // table is this file's rather than one beside a movie.
  OverlayState s = {};
  strcpy(s.font.font_path, options.font_path.c_str());
  OverlayOpen(s, nullptr);
  if (!s.font.face) {
    report->error = std::string(s.font.font_path) + ": cannot be opened as a font";
    OverlayClose(s);
    return kFontUnusable;
  }
  s.cues = LoadCueFile(path.c_str());
  s.active_cue = 0;
  if (!s.cues || s.cues->count != scan.cue_lines.size()) {
    report->error = path + (s.cues ? ": changed while it was read" : ": cannot be read");
    OverlayClose(s);
    return kFileUnreadable;
  }

  for (uint32_t i = 1; i <= s.cues->count; ++i) {
    const Cue& cue = s.cues->entries[i];
    report->cues.push_back(
        {i, scan.cue_lines[i - 1], cue.start_frame, cue.end_frame, false, 0, false, cue.text, {}});
  }

  std::vector<uint8_t> destination(size_t(options.pitch) * options.height);
  std::vector<Activation> activations;
  if (!PlayMovie(options, s, destination, report->cues, &activations, &report->error)) {
    OverlayClose(s);
    return kPngUnwritable;
  }
  const OverlayLayout& layout = *ViewOverlay(s).layout;
  report->width = layout.width;
  report->height = layout.height;
  report->pitch = options.pitch;
  report->bits_per_pixel = layout.bits_per_pixel;
  report->display_width = layout.display_width;
  report->font_pixel_size = layout.font_pixel_size;
  report->line_gap = layout.line_gap;
  report->chars_per_line = layout.chars_per_line;
  for (const Activation& a : activations) {
    report->cues[a.cue - 1].last_frame = a.last;
    report->cues[a.cue - 1].to_movie_end = a.to_movie_end;
  }
  for (CueReport& cue : report->cues)
    if (!cue.shown) cue.lines = WrapForReport(cue.text.c_str(), layout.chars_per_line);

  Glyphs glyphs;
  FindGlyphs(s.font.face, &glyphs);

  std::vector<Finding> findings;
  CheckGeometry(*report, &findings);
  CheckRawBytes(raw, &findings);
  findings.insert(findings.end(), scan.findings.begin(), scan.findings.end());
  // Which cue FindCue gives for each start frame: the first in the file.
  std::vector<uint32_t> first_of_start(report->cues.size());
  {
    std::vector<uint32_t> order(report->cues.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = static_cast<uint32_t>(k);
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
      return report->cues[a].start_frame < report->cues[b].start_frame;
    });
    for (size_t k = 0; k < order.size(); ++k) {
      bool same = k > 0 && report->cues[order[k]].start_frame == report->cues[order[k - 1]].start_frame;
      first_of_start[order[k]] = same ? first_of_start[order[k - 1]] : order[k] + 1;
    }
  }
  for (const CueReport& cue : report->cues) {
    CheckSchedule(report->cues, activations, first_of_start[cue.index - 1], cue, &findings);
    CheckText(options, *report, s, glyphs, cue, &findings);
  }
  OverlayClose(s);
  std::stable_sort(findings.begin(), findings.end(),
                   [](const Finding& a, const Finding& b) { return a.line < b.line; });
  report->findings = std::move(findings);
  return kChecked;
}
