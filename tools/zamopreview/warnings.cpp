// The warnings, in the order an author would mend them: the geometry, which
// concerns every cue, then each cue in file order.
#include "warnings.h"

#include <math.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "overlay/overlay.h"
#include "tools/common/cli/exit_status.h"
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

// The band: the rows from height x 9/10 down to the bottom, where the
// overlay draws. The video library paints the movie's rectangle after the
// overlay's copy call, so what it covers of the band hides the subtitles.
void CheckBand(const PreviewMovie& movie, const PreviewGeometry& g, std::vector<std::string>* warnings) {
  const int64_t height = g.height, width = g.width;
  const int64_t band_first = height * overlay::kBandRowNumerator / overlay::kBandRowDenominator;
  const int64_t top = g.movie_y, bottom = int64_t(g.movie_y) + movie.height;  // bottom: the first row below
  const int64_t left = g.movie_x, right = int64_t(g.movie_x) + movie.width;
  const int64_t first = std::max(top, band_first), end = std::min(bottom, height);
  if (first >= end || right <= 0 || left >= width || movie.width == 0) return;
  // The smallest buffer height whose band starts below the movie:
  // height x 9/10, truncated, is at least `bottom` from 10 x bottom / 9 on.
  const int64_t free_height =
      (bottom * overlay::kBandRowDenominator + overlay::kBandRowNumerator - 1) / overlay::kBandRowNumerator;
  std::string remedy = StringFormat("--buffer %ux%lld", g.width, static_cast<long long>(free_height));
  const int64_t free_top = band_first - movie.height;
  if (free_top >= 0) remedy = StringFormat("--at %d,%lld or ", g.movie_x, static_cast<long long>(free_top)) + remedy;
  const std::string rows = first + 1 == end ? StringFormat("row %lld", static_cast<long long>(first))
                                            : StringFormat("rows %lld to %lld", static_cast<long long>(first),
                                                           static_cast<long long>(end - 1));
  warnings->push_back(WarningLine(
      movie.path, 0,
      StringFormat("the movie's %ux%u rectangle at %d,%d covers %s of the subtitle band (rows %lld to %lld of "
                   "the %ux%u buffer), and the video library paints over the subtitles there; %s keeps the "
                   "band free",
                   movie.width, movie.height, g.movie_x, g.movie_y, rows.c_str(), static_cast<long long>(band_first),
                   static_cast<long long>(height - 1), g.width, g.height, remedy.c_str())));
}

// subcheck's text-too-small rule at the buffer's height.
void CheckTextSize(const PreviewMovie& movie, const PreviewGeometry& g, std::vector<std::string>* warnings) {
  const uint32_t bytes_per_pixel = (g.bits + 7) / 8;
  const overlay::OverlayLayout layout = overlay::OverlayLayoutFor(g.width * bytes_per_pixel, g.height);
  // A geometry that draws nothing has the preview's own refusal.
  if (layout.chars_per_line == 0 || layout.font_pixel_size >= subcheck::kSmallestReadablePixels) return;
  // The lowest height whose font pixel size, height x 9/400 truncated,
  // reaches the readable size.
  const uint32_t readable_height =
      (subcheck::kSmallestReadablePixels * overlay::kFontSizeDenominator + overlay::kFontSizeNumerator - 1) /
      overlay::kFontSizeNumerator;
  warnings->push_back(WarningLine(
      movie.path, 0,
      StringFormat("at %u rows the text is %u pixels tall: too small to read; the overlay sizes the text by the "
                   "buffer's height, so a buffer this low shows it this small; check --buffer (the text is "
                   "%u pixels tall from %u rows on)",
                   g.height, unsigned(layout.font_pixel_size), subcheck::kSmallestReadablePixels, readable_height)));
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

bool StartsAfterMovie(const PreviewMovie& movie, const overlay::Cue& cue) {
  return movie.frames > 0 && cue.start_frame > 0 && uint64_t(cue.start_frame) > movie.frames;
}

// The cues after the movie's last frame, but for those after `counted`
// (another count of it, whose warnings were given; 0: none).
void CheckAfterEnd(const PreviewMovie& movie, const PreviewCues& cues, uint64_t counted,
                   std::vector<Warning>* warnings) {
  const overlay::CueTable& table = *cues.table;
  PreviewMovie by_count = movie;
  by_count.frames = counted;
  for (uint32_t i = 1; i <= table.count; ++i) {
    const overlay::Cue& cue = table.entries[i];
    if (!StartsAfterMovie(movie, cue) || StartsAfterMovie(by_count, cue)) continue;
    std::string length;
    if (movie.rate.denominator > 0) {
      length = StringFormat(" (%.2f seconds at %s fps)", double(movie.frames) / FramesPerSecond(movie.rate),
                            RateText(movie.rate).c_str());
    }
    const uint32_t line = cues.cue_lines[i - 1];
    warnings->push_back(
        {"after-end", line,
         WarningLine(cues.path, line,
                     StringFormat("cue %u starts on frame %d, after the movie's last frame %llu%s, so it is "
                                  "never shown; start it on frame %llu at the latest, or check that the "
                                  "subtitles are this movie's",
                                  i, cue.start_frame, static_cast<unsigned long long>(movie.frames), length.c_str(),
                                  static_cast<unsigned long long>(movie.frames)))});
  }
}

// The schedule's reasons, by subcheck's own check; a cue that starts after
// the movie has that warning alone, the one that matters in this movie.
bool CheckNeverShown(const PreviewMovie& movie, const PreviewCues& cues, std::vector<Warning>* warnings,
                     std::string* error) {
  std::vector<subcheck::EngineFinding> findings;
  if (!subcheck::FindNeverShownCues(cues.path.c_str(), CueFileIoOver(cues.bytes), cues.cue_lines, &findings, error))
    return false;
  for (const subcheck::EngineFinding& finding : findings) {
    if (finding.cue && StartsAfterMovie(movie, cues.table->entries[finding.cue])) continue;
    warnings->push_back({finding.kind, finding.line, WarningLine(cues.path, finding.line, finding.message)});
  }
  return true;
}

}  // namespace

bool CollectPreviewWarnings(const PreviewMovie& movie, const PreviewGeometry& geometry, const PreviewCues& cues,
                            std::vector<std::string>* warnings, std::string* error) {
  CheckOwnFile(movie, cues, warnings);
  CheckBand(movie, geometry, warnings);
  CheckTextSize(movie, geometry, warnings);
  CheckSpacing(movie, cues, warnings);
  if (!cues.table) return true;
  std::vector<Warning> about_cues;
  CheckAfterEnd(movie, cues, 0, &about_cues);
  if (!CheckNeverShown(movie, cues, &about_cues, error)) return false;
  std::stable_sort(about_cues.begin(), about_cues.end(),
                   [](const Warning& a, const Warning& b) { return a.line < b.line; });
  // Each kind's first ones in full, then one line for the rest of it, after its last one listed.
  std::vector<std::pair<std::string, size_t>> counts;  // kind, its warnings
  for (const Warning& warning : about_cues) {
    auto at = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == warning.kind; });
    if (at == counts.end()) counts.push_back({warning.kind, 1});
    else ++at->second;
  }
  std::vector<std::pair<std::string, size_t>> listed;
  for (Warning& warning : about_cues) {
    auto at = std::find_if(listed.begin(), listed.end(), [&](const auto& c) { return c.first == warning.kind; });
    if (at == listed.end()) at = listed.insert(listed.end(), {warning.kind, 0});
    if (at->second >= kListedPerKind) continue;
    warnings->push_back(std::move(warning.text));
    const size_t total =
        std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == warning.kind; })->second;
    if (++at->second == kListedPerKind && total > kListedPerKind)
      warnings->push_back(cues.path + ": ... and " + std::to_string(total - kListedPerKind) + " more like it\n");
  }
  return true;
}

int WarnOfFramesDecoded(const PreviewMovie& movie, int64_t decoded, const PreviewCues& cues,
                        const subconv::MessageSink& err) {
  if (decoded < 0 || uint64_t(decoded) >= movie.frames) return kExitClean;
  err(WarningLine(movie.path, 0,
                  StringFormat("%lld of the %llu frames the file holds decode; the cues are checked against frame "
                               "%lld as the last",
                               static_cast<long long>(decoded), static_cast<unsigned long long>(movie.frames),
                               static_cast<long long>(decoded))));
  if (!cues.table) return kExitFindings;
  PreviewMovie shown = movie;
  shown.frames = uint64_t(decoded);
  std::vector<Warning> after_end;
  CheckAfterEnd(shown, cues, movie.frames, &after_end);
  for (const Warning& warning : after_end) err(warning.text);
  return kExitFindings;
}

int CheckPreviewSubtitles(const PreviewMovie& movie, const PreviewGeometry& geometry, const SubtitleInput& input,
                          PreviewCues* cues, const subconv::MessageSink& err) {
  int status = LoadPreviewCues(movie, input, cues, err);
  if (status == kExitFailed) return status;
  std::vector<std::string> warnings;
  std::string error;
  if (!CollectPreviewWarnings(movie, geometry, *cues, &warnings, &error)) {
    err("zamopreview: " + error + "\n");
    return kExitFailed;
  }
  for (const std::string& warning : warnings) err(warning);
  return warnings.empty() ? status : kExitFindings;
}

}  // namespace zamo::zamopreview
