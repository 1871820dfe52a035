// zamopreview's warnings: where the preview shows the subtitles otherwise
// than their author most likely meant, at the software's geometry and in
// this movie. Each makes the preview's exit status 1.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "geometry.h"
#include "subtitle_input.h"

namespace zamo::zamopreview {

// The warnings, each one line ending in "\n": first those about the
// movie, named by it (no subtitle file of its own, its rectangle over the
// subtitle band, text too small to read, frames too unevenly spaced for a
// converted file's times), then those about cues in line order, named by the
// subtitle file and the cue's line as subcheck names them (a cue that starts
// after the movie's last frame, a cue the schedule never shows), the first
// three of each kind in full and then "FILE: ... and N more like it"
// after the third, as subcheck lists them. False with
// `error` set to one line naming the subtitle file when the check couldn't
// be made (memory).
bool CollectPreviewWarnings(const PreviewMovie& movie, const PreviewGeometry& geometry, const PreviewCues& cues,
                            std::vector<std::string>* warnings, std::string* error);

// For a run whose decoded frames ran out at frame `decoded`, before the
// `movie.frames` the file holds: one line naming the movie, then a warning
// for each cue that starts after `decoded` (and not after the file's count,
// which CollectPreviewWarnings warned of), handed to `err`. Returns
// kExitFindings, or kExitClean when `decoded` is not below the count.
int WarnOfFramesDecoded(const PreviewMovie& movie, int64_t decoded, const PreviewCues& cues,
                        const subconv::MessageSink& err);

// The subtitles of one preview and their warnings, as the tool's run makes
// them before it plays: LoadPreviewCues, then CollectPreviewWarnings, each
// warning handed to `err`. Returns the run's status so far: kExitFailed
// when the preview can't be made (one line in `err` naming the file),
// kExitFindings after a warning or a lossy conversion, else kExitClean.
int CheckPreviewSubtitles(const PreviewMovie& movie, const PreviewGeometry& geometry, const SubtitleInput& input,
                          PreviewCues* cues, const subconv::MessageSink& err);

}  // namespace zamo::zamopreview
