// The outputs of a preview, behind one small interface: each is told of the
// run's start, asked whether it pictures each frame the pipeline makes,
// handed every frame (its sound went to the output's audio sink as it was
// decoded, before the frame), and finished.
// Each output is one file (output_movie.cpp, output_stills.cpp,
// output_sheet.cpp); the window (--play) plays a pipeline of its own
// (play.h). Adding an output is one file and one line where the command
// line makes its outputs (MakeOutputs, preview.cpp).
#pragma once

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "geometry.h"
#include "tools/common/formats/frame_rate.h"

namespace zamo::zamopreview {

struct PreviewPipeline;
struct FrameRange;

class PreviewOutput {
 public:
  virtual ~PreviewOutput() = default;
  // Before the first frame, on the pipeline opened for the run. False with
  // one line naming the output in `error`; nothing is then left of it.
  virtual bool Begin(PreviewPipeline* pipeline, std::string& error) = 0;
  // Whether Frame looks at the buffer's pixels of the pipeline's current
  // frame; asked after the overlay drew on it, before it is painted. A
  // frame that no output pictures is left unpainted, its conversion saved.
  virtual bool Pictures(const PreviewPipeline* pipeline) const = 0;
  // The pipeline's current frame, in the buffer (painted when any output
  // pictures it).
  virtual bool Frame(PreviewPipeline* pipeline, std::string& error) = 0;
  // After the last frame: the output put in place. What it has to say of
  // the run (one line each, with a newline) goes to `err`.
  virtual bool Finish(PreviewPipeline* pipeline, std::string& err, std::string& error) = 0;
};

// -o OUT: the movie as shown, of the kind OUT's extension chooses
// (movie_kinds.cpp), with the movie's sound. Null kind: OUT names none.
struct MovieKind;
const MovieKind* MovieKindOf(const std::string& path);
// The audio rate the kind's audio encoder takes; 0: the track's own.
uint32_t MovieKindAudioRate(const MovieKind* kind);
// Whether the kind's video encoder codes a buffer of `geometry` at `rate`,
// by opening it alone: false with a one-line reason naming -o `path` and the
// sizes the encoder takes. Called before a frame is decoded.
bool CheckMovieSize(const std::string& path, const MovieKind& kind, const PreviewGeometry& geometry, FrameRate rate,
                    std::string& error);
std::unique_ptr<PreviewOutput> MakeMovieOutput(const std::string& path, const MovieKind& kind,
                                               const std::vector<std::string>& inputs);

// --stills DIR: DIR/frame-NNNNNN.png of each frame in `frames` (empty: every
// one), the directory made when the first goes into it.
std::string StillPath(const std::string& dir, int64_t frame);
std::unique_ptr<PreviewOutput> MakeStillsOutput(const std::string& dir, const std::vector<FrameRange>& frames,
                                                const std::vector<std::string>& inputs);

// --sheet FILE: each cue's first shown frame, labelled, in pages
// (sheet_pages.h) written as they fill; the cues never shown are named on
// `err` at the finish. The subtitles must hold a cue.
std::unique_ptr<PreviewOutput> MakeSheetOutput(const std::string& sheet, const std::vector<std::string>& inputs);

}  // namespace zamo::zamopreview
