// How long each shown cue stays on screen, against what a viewer can read.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "subcheck_internal.h"

namespace zamo::subcheck {

// A cue drawn for more frames than this lasts over 20 minutes even at 30
// frames a second: its file was timed in milliseconds, not frames.
const uint64_t kMillisecondTimingFrames = 36000;

// Whether a cue's text is a frame-rate line of other players' files: "25",
// "23.976", "29,97", "24000/1001", as the frame-based reader takes it
// (frame_rate.h).
bool IsFrameRateText(const std::string& text);

// The frame rate a frame-rate line names, or 0 when the text is no such line.
double FrameRateOfText(const std::string& text);

// The timing findings of one shown cue drawn on `frames` frames with
// `characters` characters on its lines (at least one). With a frame rate of
// 0 only the millisecond-timing check is made.
void CheckTiming(const TimingLimits& limits, const CueReport& cue, uint64_t frames, size_t characters,
                 std::vector<Finding>* findings);

}  // namespace zamo::subcheck
