// The buffer's geometry, and the frame painted into it.
#include <string.h>

#include <algorithm>

#include "tools/common/png/destination_png.h"
#include "zamopreview_internal.h"

namespace zamo::zamopreview {

namespace {

// The largest buffer side the overlay's layout keeps (16 bits of height and
// width), in pixels.
const uint32_t kMaxBufferSide = 65535;
// The most bytes a buffer may take: the preview holds it, a copy of the
// frame and the encoder's own, where a mistyped size would take the
// machine's whole memory.
const uint64_t kMaxBufferBytes = uint64_t(256) << 20;
const uint64_t kBytesPerMiB = uint64_t(1) << 20;
// A bgr0 pixel as a little-endian word without its top byte.
const uint32_t kLowThreeBytes = 0x00FFFFFF;

}  // namespace

bool MakeGeometry(const PipelineOptions& options, uint32_t movie_width, uint32_t movie_height,
                  PreviewGeometry& geometry, std::string& error) {
  geometry = PreviewGeometry{};
  geometry.bits = options.bits;
  geometry.movie_width = movie_width;
  geometry.movie_height = movie_height;
  if (options.buffer_width && options.buffer_height) {
    geometry.width = options.buffer_width;
    geometry.height = options.buffer_height;
  } else if (movie_width <= kDefaultBufferWidth && movie_height <= kDefaultBufferHeight) {
    geometry.width = kDefaultBufferWidth;
    geometry.height = kDefaultBufferHeight;
  } else {
    geometry.width = movie_width;
    geometry.height = movie_height;
  }
  if (geometry.width == 0 || geometry.height == 0 || geometry.width > kMaxBufferSide ||
      geometry.height > kMaxBufferSide) {
    error = "--buffer " + std::to_string(geometry.width) + "x" + std::to_string(geometry.height) +
            ": a buffer's sides are 1 to 65535 pixels";
    return false;
  }
  geometry.pitch = geometry.width * geometry.bits / 8;
  const uint64_t bytes = uint64_t(geometry.pitch) * geometry.height;
  if (bytes > kMaxBufferBytes) {
    error = "--buffer " + std::to_string(geometry.width) + "x" + std::to_string(geometry.height) + ": its " +
            std::to_string(geometry.bits) + "-bit pixels take " +
            std::to_string((bytes + kBytesPerMiB - 1) / kBytesPerMiB) + " MiB, more than the " +
            std::to_string(kMaxBufferBytes / kBytesPerMiB) + " MiB a buffer may take";
    return false;
  }
  if (options.at_given) {
    if (options.at_x < 0 || options.at_y < 0 || uint32_t(options.at_x) >= geometry.width ||
        uint32_t(options.at_y) >= geometry.height) {
      error = "--at " + std::to_string(options.at_x) + "," + std::to_string(options.at_y) + ": outside the " +
              std::to_string(geometry.width) + "x" + std::to_string(geometry.height) + " buffer";
      return false;
    }
    geometry.movie_x = options.at_x;
    geometry.movie_y = options.at_y;
  } else {
    // Centred; a movie larger than the buffer stands out on both sides alike.
    geometry.movie_x = (int32_t(geometry.width) - int32_t(movie_width)) / 2;
    geometry.movie_y = (int32_t(geometry.height) - int32_t(movie_height)) / 2;
  }
  return true;
}

void ClearTopBytes(uint8_t* pixels, size_t bytes) {
  // A word at a time, which the compiler makes a few vector operations per
  // row; byte by byte it stored each fourth byte alone. Both builds run on
  // little-endian x86, where the top byte is the word's high byte.
  for (size_t i = 0; i + 4 <= bytes; i += 4) {
    uint32_t pixel;
    memcpy(&pixel, pixels + i, 4);
    pixel &= kLowThreeBytes;
    memcpy(pixels + i, &pixel, 4);
  }
}

void PasteFrame(const PreviewGeometry& g, const uint8_t* frame, uint8_t* buffer) {
  const int64_t bytes_per_pixel = g.bits / 8;
  const int64_t left = std::max<int64_t>(0, g.movie_x), top = std::max<int64_t>(0, g.movie_y);
  const int64_t right = std::min<int64_t>(g.width, int64_t(g.movie_x) + g.movie_width);
  const int64_t bottom = std::min<int64_t>(g.height, int64_t(g.movie_y) + g.movie_height);
  if (right <= left || bottom <= top) return;
  const size_t row_bytes = size_t((right - left) * bytes_per_pixel);
  for (int64_t y = top; y < bottom; ++y) {
    const uint8_t* from = frame + ((y - g.movie_y) * int64_t(g.movie_width) + (left - g.movie_x)) * bytes_per_pixel;
    memcpy(buffer + y * int64_t(g.pitch) + left * bytes_per_pixel, from, row_bytes);
  }
}

std::vector<uint8_t> WidenToBgr0(const PreviewGeometry& g, const uint8_t* buffer) {
  std::vector<uint8_t> out(size_t(g.width) * g.height * 4);
  if (g.bits == 32) {
    memcpy(out.data(), buffer, out.size());
    return out;
  }
  for (size_t i = 0; i < size_t(g.width) * g.height; ++i) {
    const Rgb8 wide = Widen565(uint16_t(buffer[2 * i] | buffer[2 * i + 1] << 8));
    out[4 * i] = wide.b;
    out[4 * i + 1] = wide.g;
    out[4 * i + 2] = wide.r;
    out[4 * i + 3] = 0;
  }
  return out;
}

}  // namespace zamo::zamopreview
