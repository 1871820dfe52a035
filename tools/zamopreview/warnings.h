// zamopreview's warnings: where the preview shows the subtitles otherwise
// than their author most likely meant, at the software's geometry and in
// this movie. Each makes the preview's exit status 1.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "geometry.h"
#include "subtitle_input.h"
#include "tools/subcheck/subcheck_engine.h"

namespace zamo::zamopreview {

// The subtitles as the software shows them at this geometry beside this
// movie, checked by subcheck's engine on the bytes the preview holds (a
// converted file's too) under the file's path, with the input's font and
// code page: every finding, and per cue whether the movie hides its lines
// (EngineCue::hidden_by_movie). False with `error` set to one line when the
// check couldn't be made (the font unusable, memory).
bool CheckWithEngine(const PreviewMovie& movie, const PreviewGeometry& geometry, const PreviewCues& cues,
                     const SubtitleInput& input, subcheck::SubtitleCheckResult* result, std::string* error);

// The warnings, each one line ending in "\n": first the preview's own about
// the movie, named by it (no subtitle file of its own, frames too unevenly
// spaced for a converted file's times), then the engine's findings as
// subcheck lists them, those about the geometry and the movie as a whole
// named by the movie, the rest by the subtitle file and the cue's line, the
// first three of each kind in full and then "FILE: ... and N more like it"
// after the third. False with `error` set to one line when the check
// couldn't be made (the font unusable, memory).
bool CollectPreviewWarnings(const PreviewMovie& movie, const PreviewGeometry& geometry, const PreviewCues& cues,
                            const SubtitleInput& input, std::vector<std::string>* warnings, std::string* error);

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
