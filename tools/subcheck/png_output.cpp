// Destination pixels to RGB, and the PNG through stb_image_write.
#include "png_output.h"

#include <vector>

#include "stb_image_write.h"

namespace {

const int kRgbChannels = 3;

}  // namespace

bool WriteDestinationPng(const std::string& path, const OverlayLayout& layout, const uint8_t* destination,
                         uint32_t pitch) {
  const uint32_t width = layout.width, height = layout.height, bytes_per_pixel = layout.bytes_per_pixel;
  if (width == 0 || height == 0) return false;
  std::vector<uint8_t> rgb(size_t(width) * height * kRgbChannels);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t* p = destination + size_t(y) * pitch + size_t(x) * bytes_per_pixel;
      uint8_t* out = &rgb[(size_t(y) * width + x) * kRgbChannels];
      if (bytes_per_pixel == 2) {
        uint16_t v = static_cast<uint16_t>(p[0] | (p[1] << 8));
        uint8_t r = v >> 11, g = (v >> 5) & 63, b = v & 31;
        out[0] = static_cast<uint8_t>((r << 3) | (r >> 2));
        out[1] = static_cast<uint8_t>((g << 2) | (g >> 4));
        out[2] = static_cast<uint8_t>((b << 3) | (b >> 2));
      } else {
        out[0] = p[2];
        out[1] = p[1];
        out[2] = p[0];
      }
    }
  }
  return stbi_write_png(path.c_str(), int(width), int(height), kRgbChannels, rgb.data(),
                        int(width) * kRgbChannels) != 0;
}
