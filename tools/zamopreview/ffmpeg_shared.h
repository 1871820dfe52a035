// What zamopreview's files that call FFmpeg share: the one set of swscale
// flags and the conversions made with them (scaling.cpp), and FFmpeg's
// error codes as text.
#pragma once

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <stdint.h>

#include <string>

namespace zamo::zamopreview {

// swscale's flags for every conversion of the preview's pixels (the movie
// source's frames into the buffer's format, the movie output's buffer into
// its encoder's): with the bit-exact and accurate rounding the host and
// Windows builds give the same bytes.
const int kScaleFlags = SWS_BILINEAR | SWS_ACCURATE_RND | SWS_BITEXACT;

// A conversion of frames of from_width x from_height in `from` to
// to_width x to_height in `to`, by kScaleFlags, on as many threads as the
// processors (the output is the same on any number). Null when it can't be
// had; sws_freeContext frees it.
SwsContext* MakeScaler(int from_width, int from_height, AVPixelFormat from, int to_width, int to_height,
                       AVPixelFormat to);
// `from` converted into the frame `to`, whose buffers are allocated.
bool ScaleFrame(SwsContext* scaler, const AVFrame* from, AVFrame* to);
// `from` converted into the caller's rows of one plane, `pitch` bytes apart.
bool ScaleIntoRows(SwsContext* scaler, const AVFrame* from, uint8_t* rows, int pitch, int width, int height,
                   AVPixelFormat format);

// FFmpeg's words for the error `code` (< 0).
std::string AvError(int code);

}  // namespace zamo::zamopreview
