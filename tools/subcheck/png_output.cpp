// The destination of a copy call as a PNG.
#include "png_output.h"

#include "tools/common/png/destination_png.h"

namespace zamo::subcheck {

// Converts the whole picture to RGB in memory first, then passes on WritePng's result and error
// text unchanged.
bool WriteDestinationPng(const FileIo& io, const std::string& path, const overlay::OverlayLayout& layout,
                         const uint8_t* destination, uint32_t pitch, const std::vector<std::string>& inputs,
                         std::string& error) {
  // One zero side is enough, as in 640 x 0: this returns before `destination` is read.
  if (layout.width == 0 || layout.height == 0) {
    error = path + " cannot be written: the destination has no pixels";
    return false;
  }
  // Only the conversion takes `pitch`; WritePng gets just width and height.
  return WritePng(io, path, DestinationToRgb(destination, layout.width, layout.height, pitch, layout.bytes_per_pixel),
                  layout.width, layout.height, inputs, error);
}

}  // namespace zamo::subcheck
