// Destination pixels to RGB, RGB to PNG bytes through stb_image_write, and
// those bytes to a file through the tools' one output-file writer.
#include "destination_png.h"

#include <new>
#include <utility>

#include "stb_image_write.h"
#include "tools/common/io/output_file.h"

namespace zamo {

namespace {

const uint32_t kRgbChannels = 3;

// The one PNG filter "sub" for every row, fixed, where stb would otherwise
// try all five on each row, which costs more than the deflating itself.
const int kPngFilterSub = 1;

// The encoder hands its output on in pieces, through C code that an
// exception must not cross.
struct PngBytes {
  std::string bytes;
  bool failed;
};

void AppendPngBytes(void* context, void* data, int size) {
  PngBytes* png = static_cast<PngBytes*>(context);
  try {
    png->bytes.append(static_cast<const char*>(data), size_t(size));
  } catch (const std::bad_alloc&) {
    png->failed = true;
  }
}

}  // namespace

std::vector<uint8_t> DestinationToRgb(const uint8_t* destination, uint32_t width, uint32_t height, uint32_t pitch,
                                      uint32_t bytes_per_pixel) {
  std::vector<uint8_t> rgb(size_t(width) * height * kRgbChannels);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t* p = destination + size_t(y) * pitch + size_t(x) * bytes_per_pixel;
      uint8_t* out = &rgb[(size_t(y) * width + x) * kRgbChannels];
      if (bytes_per_pixel == 2) {
        const Rgb8 wide = Widen565(static_cast<uint16_t>(p[0] | (p[1] << 8)));
        out[0] = wide.r;
        out[1] = wide.g;
        out[2] = wide.b;
      } else {
        out[0] = p[2];
        out[1] = p[1];
        out[2] = p[0];
      }
    }
  }
  return rgb;
}

std::string EncodePng(const std::vector<uint8_t>& rgb, uint32_t width, uint32_t height) {
  PngBytes png = {std::string(), false};
  stbi_write_force_png_filter = kPngFilterSub;
  if (!stbi_write_png_to_func(AppendPngBytes, &png, int(width), int(height), int(kRgbChannels), rgb.data(),
                              int(width * kRgbChannels)) ||
      png.failed) {
    return std::string();
  }
  return std::move(png.bytes);
}

bool WritePng(const FileIo& io, const std::string& path, const std::vector<uint8_t>& rgb, uint32_t width,
              uint32_t height, const std::vector<std::string>& inputs, std::string& error) {
  // Made in memory and written by the tools' own writer, which takes UTF-8
  // names on every platform; stb's own file writer takes the Windows ANSI
  // code page's.
  const std::string png = EncodePng(rgb, width, height);
  if (png.empty()) {
    error = path + " cannot be written: not enough memory for the picture";
    return false;
  }
  return WriteOutputFile(io, path, png, inputs, error);
}

}  // namespace zamo
