// The one reader of frame rates, for every tool's options and for the
// frame-rate line of frame-based files, and the rule between times and
// frames.
//
// Frames and times. The overlay counts frames from 1, and frame n is on the
// screen from time (n - 1) / fps on. A time t becomes the frame that starts
// nearest to it: frame = floor(t x fps + 1/2) + 1, so a time exactly half-way
// between two frame starts goes to the later frame. At 25 fps (frames start
// every 40 ms) 1.000 s is frame 26, 1.019 s is still frame 26, 1.020 s is
// frame 27. Re-timing from one frame rate to another keeps the time at which
// a frame starts: frame f at rate r becomes the frame that starts nearest to
// (f - 1) / r. All of it is integer arithmetic on exact fractions, so the
// result never depends on floating point.
#pragma once

#include <stdint.h>

#include <string>
#include <string_view>

namespace zamo {

// A frame rate as an exact fraction: 25, 23.976 = 23976/1000, 30000/1001.
struct FrameRate {
  int64_t numerator;    // frames
  int64_t denominator;  // seconds; 0 marks "none"
};

// Reads a frame rate: whole ("25"), with decimals after a point or a comma
// ("23.976", "29,97"), or as a fraction ("30000/1001", "24000/1001"), each
// exactly. False for anything else (signs, blanks, exponents, other text),
// for zero and for a rate above 1000 fps.
bool ParseFrameRate(const std::string& text, FrameRate& rate);

// The same for the text of a frame-based file's frame-rate line ("{1}{1}25"
// has the text "25"), where blanks around the rate are allowed.
bool ParseFrameRateLine(std::string_view text, FrameRate& rate);

// The rate in frames a second, for a caller that reckons in seconds; 0 for
// "none".
double FramesPerSecond(FrameRate rate);

// The frame that starts nearest to `milliseconds` at `rate`; INT64_MAX when
// the arithmetic would not fit in 64 bits.
int64_t FrameForTime(int64_t milliseconds, FrameRate rate);

// Frame `frame` of a movie at `from`, as the nearest frame at `to`; INT64_MAX
// when the arithmetic would not fit in 64 bits.
int64_t RetimeFrame(int64_t frame, FrameRate from, FrameRate to);

// A time as every report gives it beside a frame: "H:MM:SS.mmm", rounded to
// the millisecond; a negative time has a leading "-".
std::string ClockTime(double seconds);

// When frames `first` to `last` are on the screen at `fps` frames a second,
// from the first one's start, (first - 1) / fps, to the last one's end,
// last / fps: "0:00:00.625 to 0:00:02.000" for frames 16 to 48 at 24 fps;
// for one frame (first == last) its start alone. Empty when `fps` is not
// above 0, for a report that knows no rate and names the frames alone.
std::string FramesTimeText(int64_t first, int64_t last, double fps);

}  // namespace zamo
