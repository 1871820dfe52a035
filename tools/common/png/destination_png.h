// A copy call's destination as an image: for the authoring tools' pictures,
// the demo and the tests' reference images, so that all of them show a
// destination the same way.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "tools/common/io/file_io.h"

namespace zamo {

// `width` x `height` pixels of `destination` (rows of `pitch` bytes) as 8-bit
// RGB. 32- and 24-bit pixels give their three low bytes (blue, green, red in
// memory order); 16-bit 5-6-5 pixels are widened losslessly by repeating each
// field's top bits, so grey stays grey.
// One 16-bit 5-6-5 pixel's red, green and blue at 8 bits each, widened so.
struct Rgb8 {
  uint8_t r, g, b;
};
inline Rgb8 Widen565(uint16_t v) {
  const uint32_t r = v >> 11, g = (v >> 5) & 63, b = v & 31;
  return {uint8_t((r << 3) | (r >> 2)), uint8_t((g << 2) | (g >> 4)), uint8_t((b << 3) | (b >> 2))};
}

std::vector<uint8_t> DestinationToRgb(const uint8_t* destination, uint32_t width, uint32_t height, uint32_t pitch,
                                      uint32_t bytes_per_pixel);

// `width` x `height` 8-bit RGB pixels as the bytes of a PNG file, made in
// memory (stb_image_write); empty when the memory for it is not there.
std::string EncodePng(const std::vector<uint8_t>& rgb, uint32_t width, uint32_t height);

// Writes 8-bit RGB pixels as the PNG file `path` through WriteOutputFile:
// whole or not at all, never over one of `inputs`, never through a link
// into the file it names. False with a one-line reason naming the path in
// `error`. The file is written through `io`.
bool WritePng(const FileIo& io, const std::string& path, const std::vector<uint8_t>& rgb, uint32_t width,
              uint32_t height, const std::vector<std::string>& inputs, std::string& error);

}  // namespace zamo
