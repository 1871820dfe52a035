// The stand-in video library: our own library with the 41 functions of the
// vendor's interface, for tests and the demo. It knows only what the overlay
// relies on: open gives a handle whose fifth word is the frame number, copy
// paints a frame-dependent pattern inside its own rectangle and nowhere else,
// and every call is recorded with its argument words.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "overlay/overlay.h"

// The video library's 41 functions, under its names, as the stand-in defines
// them: `BinkOpen` is what the overlay's DLL imports as `_BinkOpen@8`.
#define STANDIN_DECLARE(name, words) extern "C" VideoWord VIDEO_CALL Bink##name(VIDEO_PARAMS_##words);
VIDEO_LIBRARY_FUNCTIONS(STANDIN_DECLARE)
#undef STANDIN_DECLARE

enum { kStandinMaxArgs = 7 };

struct StandinCall {
  const char* name;  // "Open", "CopyToBuffer", ...
  uint32_t words;
  VideoWord args[kStandinMaxArgs];
  VideoWord result;
};

extern "C" {
// Forgets every recorded call and resets the movie size.
void StandinReset(void);
size_t StandinCallCount(void);
// The i-th recorded call, oldest first.
const StandinCall* StandinCallAt(size_t i);
// The frame number that the handle's fifth word holds.
void StandinSetFrame(MovieHandle handle, uint32_t frame);
// Size of the rectangle copy paints, in pixels (default 320 x 200).
void StandinSetMovieSize(uint32_t width, uint32_t height);
// The value that copy writes into the byte at (row, byte column) of its rectangle.
uint8_t StandinPatternByte(uint32_t frame, uint32_t row, uint32_t byte_column);
// What a forwarded function returns for the given words.
VideoWord StandinExpectedResult(const char* name, uint32_t words, const VideoWord* args);
}

// Copy's flags: the low 4 bits give the bytes per pixel of its rectangle (0 means 4).
enum { kStandinBytesPerPixelMask = 0xF };
