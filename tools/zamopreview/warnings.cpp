// The warnings, in the order an author would mend them: the geometry, which
// concerns every cue, then each cue in file order.
#include "warnings.h"

#include <math.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "overlay/overlay.h"
#include "tools/common/cli/exit_status.h"
#include "tools/common/formats/frame_rate.h"
#include "tools/common/text/string_format.h"
#include "tools/subcheck/subcheck_engine.h"

namespace zamo::zamopreview {

namespace {

// The warnings about cues listed of each kind, as subcheck lists them,
// before one line counts the rest.
const size_t kListedPerKind = 3;

// What a warning names: the file, and the line when it is about one cue.
struct Warning {
  const char* kind;  // its kind, for the cap: subcheck's name, or our own
  uint32_t line;
  std::string text;
};

std::string WarningLine(const std::string& file, uint32_t line, const std::string& message) {
  std::string out = file;
  if (line) out += ":" + std::to_string(line);
  return out + ": warning: " + message + "\n";
}

std::string RateText(FrameRate rate) {
  if (rate.denominator == 1) return std::to_string(rate.numerator);
  return std::to_string(rate.numerator) + "/" + std::to_string(rate.denominator);
}

// Each kind's first ones in full, then one line for the rest of it, after
// its last one listed, as subcheck lists them.
void ListCapped(const std::string& file, std::vector<Warning>* found, std::vector<std::string>* warnings) {
  std::vector<std::pair<std::string, size_t>> counts;  // kind, its warnings
  for (const Warning& warning : *found) {
    auto at = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == warning.kind; });
    if (at == counts.end()) counts.push_back({warning.kind, 1});
    else ++at->second;
  }
  std::vector<std::pair<std::string, size_t>> listed;
  for (Warning& warning : *found) {
    auto at = std::find_if(listed.begin(), listed.end(), [&](const auto& c) { return c.first == warning.kind; });
    if (at == listed.end()) at = listed.insert(listed.end(), {warning.kind, 0});
    if (at->second >= kListedPerKind) continue;
    warnings->push_back(std::move(warning.text));
    const size_t total =
        std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == warning.kind; })->second;
    if (++at->second == kListedPerKind && total > kListedPerKind)
      warnings->push_back(file + ": ... and " + std::to_string(total - kListedPerKind) + " more like it\n");
  }
}

// The software plays a movie without its subtitle file as it is, which a
// preview of no subtitles would otherwise leave unsaid.
void CheckOwnFile(const PreviewMovie& movie, const PreviewCues& cues, std::vector<std::string>* warnings) {
  if (!cues.absent) return;
  warnings->push_back(movie.path + ": warning: no subtitle file " + cues.path +
                      " beside it: the movie plays without subtitles; name one as SUBTITLES\n");
}

// A converted file's times become frames at the movie's average rate; a
// frame far from its place at that rate is not the one its time names.
void CheckSpacing(const PreviewMovie& movie, const PreviewCues& cues, std::vector<std::string>* warnings) {
  if (!cues.converted || movie.uneven_ms == 0 || movie.rate.denominator == 0) return;
  const double seconds = double(movie.uneven_ms) / 1000;
  const long long frames_off = llround(seconds * FramesPerSecond(movie.rate));
  warnings->push_back(WarningLine(
      movie.path, 0,
      StringFormat("the movie's frames are not evenly spaced (frame %lld comes %.3f s from its place at %s fps), so "
                   "the times in %s become frames only approximately: up to %lld frames (%.3f s) off",
                   static_cast<long long>(movie.uneven_frame), seconds, RateText(movie.rate).c_str(), cues.path.c_str(),
                   frames_off, seconds)));
}

// The subtitle file's bytes as the preview holds them (a conversion's
// output, or the file's own) under the file's path, every other file read
// through `base`: what the engine checks is what the preview shows.
struct BytesAtPath {
  const FileIo* base;
  const std::string* path;
  const std::string* bytes;
  std::vector<std::unique_ptr<size_t>> cursors;  // one per open of the path: the next byte to read
};

BytesAtPath* Held(void* context) { return static_cast<BytesAtPath*>(context); }

size_t* CursorOf(BytesAtPath* held, FILE* file) {
  for (const auto& cursor : held->cursors)
    if (reinterpret_cast<FILE*>(cursor.get()) == file) return cursor.get();
  return nullptr;
}

FILE* OpenHeld(void* context, const char* path) {
  BytesAtPath* held = Held(context);
  if (*held->path != path) return held->base->open_for_reading(held->base->context, path);
  held->cursors.push_back(std::make_unique<size_t>(0));
  return reinterpret_cast<FILE*>(held->cursors.back().get());
}

bool HeldSize(void* context, FILE* file, uint64_t& bytes) {
  BytesAtPath* held = Held(context);
  if (!CursorOf(held, file)) return held->base->regular_file_size(held->base->context, file, bytes);
  bytes = held->bytes->size();
  return true;
}

bool ReadHeld(void* context, FILE* file, char* buffer, size_t capacity, size_t& got) {
  BytesAtPath* held = Held(context);
  size_t* cursor = CursorOf(held, file);
  if (!cursor) return held->base->read(held->base->context, file, buffer, capacity, got);
  got = std::min(capacity, held->bytes->size() - *cursor);
  memcpy(buffer, held->bytes->data() + *cursor, got);
  *cursor += got;
  return true;
}

bool CloseHeld(void* context, FILE* file) {
  BytesAtPath* held = Held(context);
  for (auto it = held->cursors.begin(); it != held->cursors.end(); ++it) {
    if (reinterpret_cast<FILE*>(it->get()) != file) continue;
    held->cursors.erase(it);
    return true;
  }
  return held->base->close(held->base->context, file);
}

FileIo HeldFileIo(BytesAtPath* held) {
  FileIo io = *held->base;
  io.open_for_reading = OpenHeld;
  io.regular_file_size = HeldSize;
  io.read = ReadHeld;
  io.close = CloseHeld;
  io.context = held;
  return io;
}

// The findings about the geometry and the movie as a whole, named by the
// movie; the rest by the subtitle file and the cue's line.
bool IsAboutTheMovie(const subcheck::EngineFinding& finding) {
  return finding.line == 0 &&
         (strcmp(finding.kind, "movie-covers-band") == 0 || strcmp(finding.kind, "nothing-drawn") == 0 ||
          strcmp(finding.kind, "text-too-small") == 0);
}

}  // namespace

bool CheckWithEngine(const PreviewMovie& movie, const PreviewGeometry& g, const PreviewCues& cues,
                     const SubtitleInput& input, subcheck::SubtitleCheckResult* result, std::string* error) {
  BytesAtPath held = {input.io, &cues.path, &cues.bytes, {}};
  const FileIo io = HeldFileIo(&held);
  subcheck::SubtitleCheck check;
  check.io = &io;
  check.font_path = input.font.empty() ? subcheck::DefaultFontPath() : input.font;
  check.path = cues.path;
  check.code_page = input.code_page;
  check.fps = movie.rate.denominator ? FramesPerSecond(movie.rate) : 0;
  check.geometry = subcheck::BufferGeometry(g.width, g.height, g.bits, g.buffer_given, g.at_given);
  check.movie = {movie.path, movie.width, movie.height, g.movie_x, g.movie_y, movie.frames, check.fps};
  check.cue_lines = cues.cue_lines;
  return subcheck::CheckSubtitleFile(check, result, error);
}

bool CollectPreviewWarnings(const PreviewMovie& movie, const PreviewGeometry& geometry, const PreviewCues& cues,
                            const SubtitleInput& input, std::vector<std::string>* warnings, std::string* error) {
  CheckOwnFile(movie, cues, warnings);
  CheckSpacing(movie, cues, warnings);
  if (!cues.table) return true;
  subcheck::SubtitleCheckResult result;
  if (!CheckWithEngine(movie, geometry, cues, input, &result, error)) return false;
  std::vector<Warning> found;
  for (const subcheck::EngineFinding& finding : result.findings) {
    const std::string& named = IsAboutTheMovie(finding) ? movie.path : cues.path;
    found.push_back({finding.kind, finding.line, WarningLine(named, finding.line, finding.message)});
  }
  ListCapped(cues.path, &found, warnings);
  return true;
}

int WarnOfFramesDecoded(const PreviewMovie& movie, int64_t decoded, const PreviewCues& cues,
                        const subconv::MessageSink& err) {
  if (decoded < 0 || uint64_t(decoded) >= movie.frames) return kExitClean;
  const double fps = movie.rate.denominator ? FramesPerSecond(movie.rate) : 0;
  const std::string time = FramesTimeText(decoded, decoded, fps);
  err(WarningLine(movie.path, 0,
                  StringFormat("%lld of the %llu frames the file holds decode; the cues are checked against frame "
                               "%lld%s as the last",
                               static_cast<long long>(decoded), static_cast<unsigned long long>(movie.frames),
                               static_cast<long long>(decoded), time.empty() ? "" : (" (" + time + ")").c_str())));
  if (!cues.table) return kExitFindings;
  // The cues after the decoded frames, but for those after the file's
  // count, which the check before the run named.
  std::vector<int32_t> starts;
  for (uint32_t i = 1; i <= cues.table->count; ++i) {
    const int32_t start = cues.table->entries[i].start_frame;
    starts.push_back(start > 0 && uint64_t(start) > movie.frames ? 0 : start);
  }
  std::vector<subcheck::EngineFinding> after_end;
  subcheck::FindCuesAfterMovieEnd(starts, cues.cue_lines, uint64_t(decoded), fps, &after_end);
  for (const subcheck::EngineFinding& finding : after_end) err(WarningLine(cues.path, finding.line, finding.message));
  return kExitFindings;
}

int CheckPreviewSubtitles(const PreviewMovie& movie, const PreviewGeometry& geometry, const SubtitleInput& input,
                          PreviewCues* cues, const subconv::MessageSink& err) {
  int status = LoadPreviewCues(movie, input, cues, err);
  if (status == kExitFailed) return status;
  std::vector<std::string> warnings;
  std::string error;
  if (!CollectPreviewWarnings(movie, geometry, *cues, input, &warnings, &error)) {
    err("zamopreview: " + error + "\n");
    return kExitFailed;
  }
  for (const std::string& warning : warnings) err(warning);
  return warnings.empty() ? status : kExitFindings;
}

}  // namespace zamo::zamopreview
