// A movie played the way the software plays it: open, one copy call per
// listed frame into one or two frame buffers, close, with each destination
// written to a file after its copy call. The stand-in software (through its
// imports), the overlay-direct program of each build (through the overlay's
// exports linked in) and the demo all play through this one runner, so that
// their destinations can be compared byte for byte.
//
// Command line shared by the programs that use it:
//
//   <program> [options] <movie path>
//     --pitch <bytes>      pitch of the frame buffers (default 2560)
//     --height <rows>      rows of the frame buffers (default 480)
//     --flags <word>       copy flags; the stand-in paints (flags & 15) bytes
//                          per pixel, 4 when that is 0 (default 4)
//     --at <x>,<y>         where the stand-in paints its picture (default 0,0)
//     --fill <byte>        what the buffers hold before the first copy call
//                          (default 165, 0xA5)
//     --buffers <1|2>      two buffers are used in turn, as a software that
//                          flips between a front and a back buffer
//     --frames <list>      frame numbers of the copy calls in order, e.g.
//                          1,100-102,150 (default 1)
//     --raw <dir>          write each destination as <dir>/copy-NNN-frame-NNNN.raw
//     --only <list>        write only the copies of these frames
//     --repitch <k>,<bytes> from copy k (counted from 0) on, new buffers of
//                          that pitch: a frame buffer that changes in a movie
//     --forwarding         (stand-in software) check every forwarding function
//                          before the open, after it and after the close
//     --time               print how long the copy calls took together, from
//                          just before the first to just after the last (with
//                          --raw the writing of the files is timed too)
#pragma once

#include <stdint.h>

#include <set>
#include <string>
#include <vector>

#include "overlay/overlay.h"

// What the buffers hold before the first copy call: not zero, so that the
// overlay's one blanking per movie shows in the dumps.
const uint8_t kScenarioFillByte = 0xA5;

struct Scenario {
  std::string movie;
  uint32_t pitch = 2560;  // bytes
  uint32_t height = 480;  // rows
  uint32_t flags = 4;
  uint32_t x = 0, y = 0;  // pixels, rows
  uint32_t buffers = 1;
  uint32_t fill = kScenarioFillByte;  // a byte value
  std::vector<uint32_t> frames = {1};
  std::string raw_dir;
  std::set<uint32_t> only;  // empty: every frame
  bool forwarding = false;
  // From copy number `repitch_from` on (counted from 0; 0 means never), the
  // buffers are made anew with `repitch` bytes per row, as a software that
  // changes its frame buffer within one movie.
  uint32_t repitch_from = 0;
  uint32_t repitch = 0;  // bytes
  bool time = false;
  // The clock that --time reads, in seconds. A program may set its
  // platform's finest; when null the standard library's steady clock is read.
  double (*clock_seconds)() = nullptr;
};

// The three calls of a movie, as the program that plays it makes them.
struct MovieCalls {
  VideoWord (*open)(VideoWord path, VideoWord flags);
  VideoWord (*copy)(VideoWord handle, VideoWord destination, VideoWord pitch, VideoWord height, VideoWord x,
                    VideoWord y, VideoWord flags);
  VideoWord (*close)(VideoWord handle);
  // Run before the open, between the open and the first copy, and after the
  // close, with `when` saying which; may be null.
  void (*checkpoint)(const char* when);
};

// Reads the command line. Returns false, after a message on stderr, when it
// is not understood.
bool ParseScenario(int argc, char** argv, Scenario* scenario);

// Bytes per pixel of the stand-in's picture for these copy flags.
uint32_t ScenarioBytesPerPixel(const Scenario& scenario);

// Plays the scenario. Returns the program's exit status: 0, or 1 when a
// file could not be written.
int RunScenario(const Scenario& scenario, const MovieCalls& calls);
