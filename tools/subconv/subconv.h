// subconv: makes an overlay-ready subtitle file (one `{start}{end}text` cue
// per line, 8-bit text) from a SubRip file or a frame-based file as they are
// found in the wild.
//
// The stages, in the order of the work:
//   1. decode   the byte-order mark is dropped; the text is read as UTF-8 when
//               it is valid UTF-8, else in the input code page
//   2. read     SubRip blocks or frame-based lines become cues with frames,
//               their tags removed and each text line encoded in the output
//               code page ("?" for a character that it lacks)
//   3. schedule cues at frame 0 or below are dropped, the rest sorted by start
//               frame, cues of one start frame merged, overlaps ended
//   4. write    one cue per line, LF line ends
// Every change is reported, one line each, with the source line number.
//
// Frames and times. The overlay counts frames from 1, and frame n is on the
// screen from time (n - 1) / fps on. A time t becomes the frame that starts
// nearest to it: frame = floor(t x fps + 1/2) + 1, so a time exactly half-way
// between two frame starts goes to the later frame. At 25 fps (frames start
// every 40 ms) 1.000 s is frame 26, 1.019 s is still frame 26, 1.020 s is
// frame 27; a cue from 00:00:01,000 to 00:00:03,500 becomes {26}{89}, shown
// on frames 26 to 88. Re-timing from a file's frame rate to another keeps the
// time at which a frame starts: frame f at rate r becomes the frame that
// starts nearest to (f - 1) / r. All of it is integer arithmetic on exact
// fractions, so the result never depends on floating point.
#pragma once

#include <stdint.h>

#include <string>

#include "code_pages.h"

// A frame rate as an exact fraction: 25, 23.976 = 23976/1000, 30000/1001.
struct FrameRate {
  int64_t numerator;    // frames
  int64_t denominator;  // seconds; 0 marks "none"
};

// Reads "25", "23.976" or "30000/1001". False for anything else, zero or a
// rate above 1000 fps.
bool ParseFrameRate(const std::string& text, FrameRate& rate);

// The frame that starts nearest to `milliseconds` (>= 0) at `rate`.
int64_t FrameForTime(int64_t milliseconds, FrameRate rate);

// Frame `frame` of a movie at `from`, as the nearest frame at `to`.
int64_t RetimeFrame(int64_t frame, FrameRate from, FrameRate to);

struct ConvertOptions {
  FrameRate fps;                     // denominator 0: no --fps given
  const CodePage* output_page;       // --codepage
  const CodePage* input_page;        // --input-codepage, for text that is not UTF-8
};

enum ConvertStatus {
  kConverted = 0,             // nothing lost
  kConvertedWithLosses = 1,   // a cue or line was dropped or a character replaced
  kConvertFailed = 2,         // unreadable input, or nothing to convert it with
};

// Converts the bytes of a subtitle file. Appends the converted file to
// `output` and one line per change to `report`.
ConvertStatus ConvertSubtitles(const std::string& input, const ConvertOptions& options, std::string& output,
                               std::string& report);

// The command line `subconv [--fps N] [--codepage CP] [--input-codepage CP]
// IN OUT`, without the program name; what goes to standard output (--help,
// --version) is appended to `out`, the report and any other message to
// `err`. Returns the exit status (a ConvertStatus; 2 also for a usage fault
// or an output that cannot be written). OUT is written whole or not at all,
// and never over IN.
int RunSubconv(int argc, const char* const argv[], std::string& out, std::string& err);
