// What the probe's record says the software did with the file's movie:
// the cues whose start frame it never copied, and the clears that reach one
// of two buffers only.
#include <string>

#include "check_steps.h"
#include "subcheck_internal.h"
#include "tools/common/probe/probe_record.h"
#include "tools/common/text/string_format.h"

namespace zamo::subcheck {

namespace {

// Frames a clear waits on: with two buffers in turn, an even count lands
// the second clear in the buffer of the first.
const uint32_t kBuffersInTurn = 2;

std::string RecordLine(const SubcheckOptions& options, uint32_t line) {
  return options.probe_path + ":" + std::to_string(line);
}

void CheckNeverCopied(const SubcheckOptions& options, const ProbePlay& play, FileReport* report,
                      std::vector<Finding>* findings) {
  for (const ProbeMissedCue& missed : play.missed) {
    if (missed.cue == 0 || missed.cue > report->cues.size()) continue;
    CueReport& cue = report->cues[missed.cue - 1];
    // The software's frames are the truth: this one never reached the screen.
    cue.shown = false;
    findings->push_back(
        {kFindingNeverCopied, cue.line, cue.index,
         StringFormat("cue %u starts on %s, for which the software never made a copy call (%s), so it is never "
                      "shown; start it on a frame the software copies",
                      unsigned(cue.index), FrameWithTime(cue.start_frame, report->fps).c_str(),
                      RecordLine(options, missed.line).c_str())});
  }
}

// The overlay clears an ended cue's text from the buffer of the frame it
// ends on, and again from that of the frame the next cue starts on. With
// two buffers in turn, the second clear reaches the other buffer only when
// an odd number of frames lies between the two.
void CheckTwoBuffers(const SubcheckOptions& options, const ProbePlay& play, const std::vector<Activation>& all,
                     FileReport* report, std::vector<Finding>* findings) {
  if (play.destinations != kBuffersInTurn || play.more_destinations) return;
  const uint32_t line = play.geometries.empty() ? play.open_line : play.geometries.front().line;
  // The cues the software never started take no part in its clears.
  std::vector<Activation> started;
  for (const Activation& a : all) {
    bool missed = false;
    for (const ProbeMissedCue& m : play.missed) missed = missed || m.cue == a.cue;
    if (!missed) started.push_back(a);
  }
  const std::vector<Activation>& activations = started;
  for (size_t i = 0; i < activations.size(); ++i) {
    const Activation& ended = activations[i];
    if (ended.to_movie_end) continue;
    const uint32_t end_frame = ended.last + 1;
    const CueReport& before = report->cues[ended.cue - 1];
    if (i + 1 == activations.size()) {
      findings->push_back(
          {kFindingTwoBuffers, before.line, before.index,
           StringFormat("cue %u ends on %s, but the software copies into two buffers in turn (%s) and no cue starts "
                        "after it: its text is cleared from one of them only, and the other shows it on every other "
                        "frame to the movie's end; start a cue after it, an odd number of frames after its end",
                        unsigned(before.index), FrameWithTime(end_frame, report->fps).c_str(),
                        RecordLine(options, line).c_str())});
      continue;
    }
    const Activation& next = activations[i + 1];
    if ((next.first - end_frame) % kBuffersInTurn != 0) continue;
    const CueReport& after = report->cues[next.cue - 1];
    findings->push_back(
        {kFindingTwoBuffers, after.line, after.index,
         StringFormat("cue %u starts %u frames after cue %u ends (%s), but the software copies into two buffers in "
                      "turn (%s): both clears of cue %u's text reach the same buffer, and in the other cue %u is "
                      "drawn over what is left of it, on every other frame; start cue %u a frame earlier or later",
                      unsigned(after.index), unsigned(next.first - end_frame), unsigned(before.index),
                      FrameWithTime(end_frame, report->fps).c_str(), RecordLine(options, line).c_str(),
                      unsigned(before.index), unsigned(after.index), unsigned(after.index))});
  }
}

}  // namespace

void CheckProbePlay(const SubcheckOptions& options, const std::vector<Activation>& activations, FileReport* report,
                    std::vector<Finding>* findings) {
  if (!options.probe) return;
  CheckTwoBuffers(options, *options.probe, activations, report, findings);
  CheckNeverCopied(options, *options.probe, report, findings);
}

}  // namespace zamo::subcheck
