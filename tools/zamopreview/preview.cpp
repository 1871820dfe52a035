// The preview a command line asks for: the outputs checked, the run's facts
// made once, the window, then one pass of the pipeline through the outputs.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "outputs.h"
#include "tools/common/cli/exit_status.h"
#include "tools/common/font/font_code_page.h"
#include "tools/common/formats/frame_rate.h"
#include "tools/common/io/output_file.h"
#include "warnings.h"
#include "zamopreview_internal.h"

namespace zamo::zamopreview {
namespace {

using Outputs = std::vector<std::unique_ptr<PreviewOutput>>;

// Every input of the run, which no output may overwrite.
std::vector<std::string> Inputs(const CommandLine& line) {
  std::vector<std::string> inputs = {line.pipeline.movie};
  if (!line.pipeline.subtitles.empty()) {
    inputs.push_back(line.pipeline.subtitles);
  } else {
    inputs.push_back(OwnSubtitlePath(line.pipeline.movie));
  }
  inputs.push_back(line.pipeline.font.empty() ? "subfont.ttf" : line.pipeline.font);
  return inputs;
}

// The outputs refused before a frame is decoded.
bool CheckOutputs(const CommandLine& line, std::string& err) {
  const std::vector<std::string> inputs = Inputs(line);
  std::string error;
  if (!line.output.empty()) {
    if (!MovieKindOf(line.output))
      return Refuse(err, "-o " + line.output + ": the extension chooses the movie: .mkv, .webm or .mp4");
    if (!CheckOutputTarget(line.output, inputs, error)) return Refuse(err, error);
  }
  if (!line.sheet.empty() && !CheckOutputTarget(line.sheet, inputs, error)) return Refuse(err, error);
  if (!CheckOutputNames(line.output, line.sheet, line.stills, inputs, error)) return Refuse(err, error);
  // The stills' directory is made as subconv --out-dir makes its own: when
  // the first still goes into it, so that a run that fails first leaves none.
  if (!line.stills.empty() && !CheckOutputDirectory(line.stills, error)) return Refuse(err, "--stills " + error);
  return true;
}

// The run's facts, made once: the movie read, the geometry, the cues read
// or converted, with the warnings and a conversion's report said before any
// output is made. Returns the run's status so far; kExitFailed with one line
// in `err` when no preview can be made of the movie or its subtitles.
int MakeFacts(const CommandLine& line, PreviewFacts* facts, std::string& err) {
  std::string error;
  if (!ReadPreviewMovie(line.pipeline, facts, error)) return Refuse(err, error), kExitFailed;
  const MovieKind* kind = line.output.empty() ? nullptr : MovieKindOf(line.output);
  if (kind && !CheckMovieSize(line.output, *kind, facts->geometry, facts->movie.rate, error))
    return Refuse(err, error), kExitFailed;
  // Before the conversion's report, which is in the page it names.
  const std::string disagreement = CodePageDisagreement("the font", line.font_page, line.given_page);
  if (!disagreement.empty())
    err += (line.pipeline.font.empty() ? "subfont.ttf" : line.pipeline.font) + ": warning: " + disagreement + "\n";
  const int checked = CheckPreviewSubtitles(facts->movie, facts->geometry, SubtitleInputOf(line.pipeline), &facts->cues,
                                            [&err](const std::string& lines) { err += lines; });
  return disagreement.empty() || checked == kExitFailed ? checked : std::max(checked, int(kExitFindings));
}

// The audio left out of what the pipeline makes, said once.
int AudioWarning(const PreviewPipeline* p, const std::string& movie, std::string& err) {
  if (PipelineAudioFault(p).empty()) return kExitClean;
  err += movie + ": warning: " + PipelineAudioFault(p) + "; the preview is made without sound\n";
  return kExitFindings;
}

// Frames in ascending order as NumberList lists them, each frame and each
// run of frames with its time at `fps` (0: the frames alone), as every
// report names frames: "5 (0:00:00.160), 9-11 (0:00:00.320 to 0:00:00.440)".
std::string FramesWithTimes(const std::vector<int64_t>& frames, double fps) {
  std::string text;
  for (size_t i = 0; i < frames.size();) {
    size_t last = i;
    while (last + 1 < frames.size() && frames[last + 1] == frames[last] + 1) ++last;
    text += (text.empty() ? "" : ", ") + std::to_string(frames[i]);
    if (last > i) text += "-" + std::to_string(frames[last]);
    const std::string time = FramesTimeText(frames[i], frames[last], fps);
    if (!time.empty()) text += " (" + time + ")";
    i = last + 1;
  }
  return text;
}

// The warnings of what the pass met: a damaged frame, --frames past the end.
int FrameWarnings(const CommandLine& line, const PreviewPipeline* p, std::string& err) {
  const std::string& movie = line.pipeline.movie;
  const double fps = FramesPerSecond(PipelineFrameRate(p));
  int status = kExitClean;
  const std::vector<int64_t> damaged = PipelineDamagedFrames(p);
  if (!damaged.empty()) {
    err += movie + ": warning: " + (damaged.size() == 1 ? "frame " : "frames ") + FramesWithTimes(damaged, fps) +
           " can't be decoded: " + (damaged.size() == 1 ? "it" : "each") +
           " repeats the last frame that did, so the later frames keep their numbers\n";
    status = kExitFindings;
  }
  int64_t asked = 0;
  for (const FrameRange& range : line.frames) asked = std::max(asked, range.last);
  const int64_t last = PipelineFrame(p);
  if (!line.stills.empty() && asked > last) {
    err += movie + ": warning: --frames " + line.frames_text + " goes past the movie's last frame " +
           FramesWithTimes({last}, fps) + ": no still after it\n";
    status = kExitFindings;
  }
  return status;
}

// The outputs the command line asks for, in the order each frame goes to them.
Outputs MakeOutputs(const CommandLine& line) {
  Outputs outputs;
  if (!line.output.empty()) outputs.push_back(MakeMovieOutput(line.output, *MovieKindOf(line.output), Inputs(line)));
  if (!line.stills.empty()) outputs.push_back(MakeStillsOutput(line.stills, line.frames, Inputs(line)));
  if (!line.sheet.empty()) outputs.push_back(MakeSheetOutput(line.sheet, Inputs(line)));
  return outputs;
}

// Every frame through every output, up to `last_frame` (0: the movie's end);
// painted only when an output pictures it.
bool PassFrames(PreviewPipeline* p, Outputs& outputs, int64_t last_frame, std::string& error) {
  bool ok = true;
  for (auto& output : outputs) ok = ok && output->Begin(p, error);
  while (ok && (last_frame == 0 || PipelineFrame(p) < last_frame) && NextFrameUnpainted(p)) {
    bool pictured = false;
    for (const auto& output : outputs) pictured = pictured || output->Pictures(p);
    if (pictured && !PaintFrame(p)) break;
    for (auto& output : outputs) ok = ok && output->Frame(p, error);
  }
  if (ok && !PipelineError(p).empty()) {
    error = PipelineError(p);
    ok = false;
  }
  return ok;
}

// After the pass: a movie that gave no frame, the cues past the frames
// decoded, the outputs put in place, the pass's warnings.
bool FinishPass(const CommandLine& line, const PreviewFacts& facts, PreviewPipeline* p, Outputs& outputs,
                bool read_whole, int& checked, std::string& err, std::string& error) {
  // A file none of whose frames decode makes no movie: an earlier OUT stays
  // as it was. A damaged frame repeats the last good one, so a movie read
  // whole whose every frame is a repeat had none.
  const int64_t frames = PipelineFrame(p);
  if (frames == 0 || (read_whole && frames == int64_t(PipelineDamagedFrames(p).size()))) {
    error = line.pipeline.movie + kHoldsNoVideoFrames;
    return false;
  }
  // The decoded frames ran out before the file's count: the cues past them
  // are never shown either.
  if (read_whole && uint64_t(frames) < uint64_t(facts.info.frames))
    checked = std::max(checked, WarnOfFramesDecoded(facts.movie, frames, facts.cues,
                                                    [&err](const std::string& lines) { err += lines; }));
  for (auto& output : outputs)
    if (!output->Finish(p, err, error)) return false;
  checked = std::max(checked, FrameWarnings(line, p, err));
  return true;
}

// The outputs made in one pass of a pipeline on the run's facts.
int MakePreviewOutputs(CommandLine& line, const PreviewFacts& facts, int checked, std::string& err) {
  const MovieKind* kind = line.output.empty() ? nullptr : MovieKindOf(line.output);
  line.pipeline.audio = kind != nullptr;
  line.pipeline.audio_rate = MovieKindAudioRate(kind);
  std::string error;
  PreviewPipeline* p = OpenPipeline(line.pipeline, error);
  if (!p) return Refuse(err, error), kExitFailed;
  // Said by the window already when it played.
  if (!line.play) checked = std::max(checked, AudioWarning(p, line.pipeline.movie, err));
  if (!line.sheet.empty() && PipelineCueCount(p) == 0) {
    ClosePipeline(p);
    return Refuse(err, line.sheet + " cannot be written: the subtitles hold no cue"), kExitFailed;
  }
  int64_t last_still = 0;  // the last frame --stills wants; 0: every one
  if (line.output.empty() && line.sheet.empty() && !line.frames.empty())
    for (const FrameRange& range : line.frames) last_still = std::max(last_still, range.last);
  Outputs outputs = MakeOutputs(line);
  const bool ok = PassFrames(p, outputs, last_still, error) &&
                  FinishPass(line, facts, p, outputs, last_still == 0, checked, err, error);
  outputs.clear();
  ClosePipeline(p);
  if (!ok) return Refuse(err, error), kExitFailed;
  return checked;
}

}  // namespace

int Preview(CommandLine& line, std::string& err) {
  if (!CheckOutputs(line, err)) return kExitFailed;
  PreviewFacts facts;
  int checked = MakeFacts(line, &facts, err);
  if (checked == kExitFailed) return checked;
  line.pipeline.facts = &facts;
  if (line.play) {
    // The warnings are read before the window opens, not when it closes.
    WriteStandardError(err);
    err.clear();
    std::string error;
    const int status = PlayPreview(line.pipeline, error);
    if (status == kExitFailed) return Refuse(err, error), status;
    checked = std::max(checked, status);
    if (line.output.empty() && line.stills.empty() && line.sheet.empty()) return checked;
  }
  return MakePreviewOutputs(line, facts, checked, err);
}

}  // namespace zamo::zamopreview
