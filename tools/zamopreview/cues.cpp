// The run's cues: where they come from (the subtitle input's one rule), the
// movie's facts a conversion needs, and how the overlay gets them.
#include <string>

#include "tools/common/cli/exit_status.h"
#include "tools/common/movie/movie_reader.h"
#include "zamopreview_internal.h"

namespace zamo::zamopreview {

PreviewMovie PreviewMovieOf(const std::string& path, const MovieInfo& info) {
  PreviewMovie movie;
  movie.path = path;
  movie.width = uint32_t(info.width);
  movie.height = uint32_t(info.height);
  movie.rate = info.rate;
  movie.frames = info.frames > 0 ? uint64_t(info.frames) : 0;
  movie.uneven_ms = info.uneven_ms;
  movie.uneven_frame = info.uneven_frame;
  return movie;
}

SubtitleInput RunSubtitleInput(const PipelineOptions& options) { return {options.subtitles, options.code_page}; }

bool LoadRunCues(const PipelineOptions& options, const PreviewMovie& movie, PreviewCues* cues, std::string& error) {
  // The report of a conversion was the run's to print when it began; a
  // reload keeps to its one line of failure, which says what failed by the
  // report's last line, as no report stands above it.
  std::string report;
  if (LoadPreviewCues(movie, RunSubtitleInput(options), cues,
                      [&report](const std::string& lines) { report += lines; }) != kExitFailed)
    return true;
  error = cues->failure;
  const std::string own = cues->path + ": ";
  const std::string not_converted = own + "not converted to the overlay's form";
  if (cues->failure.rfind(not_converted, 0) != 0) return false;
  // The report's last line of the file, before the one of failure: what failed.
  std::string reason;
  for (size_t at = 0; at < report.size();) {
    size_t end = report.find('\n', at);
    if (end == std::string::npos) end = report.size();
    if (report.compare(at, own.size(), own) == 0) reason = report.substr(at + own.size(), end - at - own.size());
    at = end + 1;
  }
  if (!reason.empty()) error = not_converted + ": " + reason;
  return false;
}

bool PutRunCues(overlay::OverlayState& s, const PreviewCues& cues) {
  if (cues.absent) {
    overlay::FreeCueTable(overlay::OverlayTakeCues(s));
    return true;
  }
  return OverlayLoadPreviewCues(s, cues) != nullptr;
}

}  // namespace zamo::zamopreview
