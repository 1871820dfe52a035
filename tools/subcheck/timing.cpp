// Reading speed and durations: what subtitle editors check first, in
// seconds, from the frames on which the overlay really draws a cue.
#include "timing.h"

#include "check_steps.h"
#include "tools/common/formats/frame_rate.h"
#include "tools/common/text/string_format.h"

namespace zamo::subcheck {

bool IsFrameRateText(const std::string& text) { return FrameRateOfText(text) > 0; }

double FrameRateOfText(const std::string& text) {
  FrameRate rate;
  return ParseFrameRateLine(text, rate) ? FramesPerSecond(rate) : 0;
}

void CheckTiming(const TimingLimits& limits, const CueReport& cue, uint64_t frames, size_t characters,
                 std::vector<Finding>* findings) {
  const uint32_t i = cue.index;
  // At most 2^31 frames: from frame 1 to the movie's last.
  const unsigned frame_count = static_cast<unsigned>(frames);
  // So long a cue is wrong at any frame rate: it is the one finding made
  // without a frame rate, and it stands for the duration's with one.
  if (frames > kMillisecondTimingFrames) {
    std::string seconds = limits.fps > 0
                              ? StringFormat(" (%.0f seconds at %g fps)", double(frames) / limits.fps, limits.fps)
                              : std::string();
    findings->push_back(
        {kFindingMillisecondTiming, cue.line, i,
         StringFormat("cue %u is drawn for %u frames%s, over 20 minutes even at 30 frames a second: the file "
                      "looks timed in milliseconds, not frames; convert its times to frames (frame = "
                      "milliseconds x frame rate / 1000)",
                      i, frame_count, seconds.c_str())});
    return;
  }
  if (limits.fps <= 0) return;
  const double seconds = double(frames) / limits.fps;
  const std::string drawn = StringFormat("%u frame%s at %g fps", frame_count, frames == 1 ? "" : "s", limits.fps);
  const double cps = double(characters) / seconds;
  if (cps > limits.max_cps) {
    findings->push_back({kFindingReadingSpeed, cue.line, i,
                         StringFormat("cue %u shows %u characters for %.2f seconds (%s): %.1f characters a "
                                      "second, more than %g can read; show it longer, or shorten its text",
                                      i, unsigned(characters), seconds, drawn.c_str(), cps, limits.max_cps)});
  }
  if (seconds < limits.min_duration) {
    findings->push_back({kFindingTooShort, cue.line, i,
                         StringFormat("cue %u is drawn for %.2f seconds (%s), less than %g: it is gone before it "
                                      "is read; end it later",
                                      i, seconds, drawn.c_str(), limits.min_duration)});
  } else if (seconds > limits.max_duration) {
    findings->push_back({kFindingTooLong, cue.line, i,
                         StringFormat("cue %u is drawn for %.1f seconds (%s), more than %g; end it earlier, or "
                                      "split it",
                                      i, seconds, drawn.c_str(), limits.max_duration)});
  }
}

double FrameRateLineOf(const FileReport& report) {
  if (report.cues.empty() || report.cues[0].start_frame != int32_t(kFirstFrame)) return 0;
  return FrameRateOfText(report.cues[0].text);
}

}  // namespace zamo::subcheck
