// The facts of a preview: the movie's description, the geometry, and where
// the cues come from (the subtitle input's one rule).
#include "preview_facts.h"

#include <string>

#include "preview_pipeline.h"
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

SubtitleInput SubtitleInputOf(const PipelineOptions& options) {
  return {options.subtitles, options.code_page, options.io, options.font, options.font_page};
}

bool ReadPreviewMovie(const PipelineOptions& options, PreviewFacts* facts, std::string& error) {
  if (!ReadMovieInfo(*options.io, options.movie, facts->info, error)) return false;
  facts->movie = PreviewMovieOf(options.movie, facts->info);
  return MakeGeometry(options, facts->movie.width, facts->movie.height, facts->geometry, error);
}

bool LoadCuesWithoutReport(const PipelineOptions& options, const PreviewMovie& movie, PreviewCues* cues,
                           std::string& error) {
  // The report of a conversion was the run's to print when it began; a
  // reload keeps to its one line of failure, which says what failed by the
  // report's last line, as no report stands above it.
  std::string report;
  if (LoadPreviewCues(movie, SubtitleInputOf(options), cues,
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

}  // namespace zamo::zamopreview
