// The buffer's geometry, made from the options for the movie's size.
#include <algorithm>

#include "tools/subcheck/subcheck_engine.h"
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

}  // namespace

bool MakeGeometry(const PipelineOptions& options, uint32_t movie_width, uint32_t movie_height,
                  PreviewGeometry& geometry, std::string& error) {
  geometry = PreviewGeometry{};
  geometry.bits = options.bits;
  geometry.movie_width = movie_width;
  geometry.movie_height = movie_height;
  geometry.buffer_given = options.buffer_width && options.buffer_height;
  geometry.at_given = options.at_given;
  if (geometry.buffer_given) {
    geometry.width = options.buffer_width;
    geometry.height = options.buffer_height;
  } else {
    const subcheck::BufferSize buffer = subcheck::DefaultBufferFor(movie_width, movie_height);
    geometry.width = buffer.width;
    geometry.height = buffer.height;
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
    subcheck::CentredPosition({geometry.width, geometry.height}, movie_width, movie_height, &geometry.movie_x,
                              &geometry.movie_y);
  }
  return true;
}

}  // namespace zamo::zamopreview
