// Reading speed and durations: what subtitle editors check first, in
// seconds, from the frames on which the overlay really draws a cue.
#include "timing.h"

#include <stdlib.h>

#include <algorithm>

#include "check_steps.h"
#include "string_format.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool IsFrameRateText(const std::string& text) {
  size_t i = 0, digits = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  while (i < text.size() && text[i] == ' ') ++i;
  return digits > 0 && i == text.size();
}

double FrameRateOfText(const std::string& text) {
  if (!IsFrameRateText(text)) return 0;
  std::string number = text;
  std::replace(number.begin(), number.end(), ',', '.');
  return strtod(number.c_str(), nullptr);
}

void CheckTiming(const TimingLimits& limits, const CueReport& cue, uint64_t frames, size_t characters,
                 std::vector<Finding>* findings) {
  const uint32_t i = cue.index;
  if (limits.fps <= 0) {
    if (frames > kMillisecondTimingFrames) {
      findings->push_back(
          {kFindingMillisecondTiming, cue.line, i,
           StringFormat("cue %u is drawn for %llu frames, over 20 minutes even at 30 frames a second: the "
                        "file looks timed in milliseconds, not frames; convert its times to frames (frame = "
                        "milliseconds x frame rate / 1000)",
                        i, static_cast<unsigned long long>(frames))});
    }
    return;
  }
  const double seconds = double(frames) / limits.fps;
  const std::string drawn =
      StringFormat("%llu frame%s at %g fps", static_cast<unsigned long long>(frames), frames == 1 ? "" : "s",
                   limits.fps);
  if (characters > 0 && double(characters) / seconds > limits.max_cps) {
    findings->push_back({kFindingReadingSpeed, cue.line, i,
                         StringFormat("cue %u shows %zu characters for %.2f seconds (%s): %.1f characters a "
                                      "second, more than %g can read; show it longer, or shorten its text",
                                      i, characters, seconds, drawn.c_str(), double(characters) / seconds,
                                      limits.max_cps)});
  }
  if (seconds < limits.min_duration) {
    findings->push_back({kFindingTooShort, cue.line, i,
                         StringFormat("cue %u is drawn for %.2f seconds (%s), less than %g: it is gone before it "
                                      "is read; end it later",
                                      i, seconds, drawn.c_str(), limits.min_duration)});
  } else if (seconds > limits.max_duration) {
    const char* hint = frames > kMillisecondTimingFrames ? " (the file looks timed in milliseconds, not frames)" : "";
    findings->push_back({kFindingTooLong, cue.line, i,
                         StringFormat("cue %u is drawn for %.1f seconds (%s), more than %g%s; end it earlier, or "
                                      "split it",
                                      i, seconds, drawn.c_str(), limits.max_duration, hint)});
  }
}

double FrameRateLineOf(const FileReport& report) {
  if (report.cues.empty() || report.cues[0].start_frame != int32_t(kFirstFrame)) return 0;
  return FrameRateOfText(report.cues[0].text);
}
