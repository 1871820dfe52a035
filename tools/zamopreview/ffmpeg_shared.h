// What zamopreview's files that call FFmpeg share: the one set of swscale
// flags, and FFmpeg's error codes as text.
#pragma once

extern "C" {
#include <libswscale/swscale.h>
}

#include <string>

namespace zamo::zamopreview {

// swscale's flags for every conversion of the preview's pixels (the movie
// source's frames into the buffer's format, the movie output's buffer into
// its encoder's): with the bit-exact and accurate rounding the host and
// Windows builds give the same bytes.
const int kScaleFlags = SWS_BILINEAR | SWS_ACCURATE_RND | SWS_BITEXACT;

// FFmpeg's words for the error `code` (< 0).
std::string AvError(int code);

}  // namespace zamo::zamopreview
