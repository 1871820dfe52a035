// Turns destinations that a scenario run wrote as raw files into PNG images,
// on the host, for looking at them: the demo's frames.
//
//   dump_to_png <pitch> <height> <bytes per pixel> <png folder> <raw file>...
//
// Each copy-NNN-frame-NNNN.raw becomes <png folder>/frame-NNNN.png; the
// path of each image is printed.
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "tests/support/test_support.h"

using namespace zamo;

int main(int argc, char** argv) {
  if (argc < 6) {
    fprintf(stderr, "usage: %s <pitch> <height> <bytes per pixel> <png folder> <raw file>...\n", argv[0]);
    return 2;
  }
  const uint32_t pitch = static_cast<uint32_t>(strtoul(argv[1], nullptr, 10));
  const uint32_t height = static_cast<uint32_t>(strtoul(argv[2], nullptr, 10));
  const uint32_t bytes_per_pixel = static_cast<uint32_t>(strtoul(argv[3], nullptr, 10));
  if (!pitch || !height || bytes_per_pixel < 2 || bytes_per_pixel > 4) {
    fprintf(stderr, "%s: no such destination\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[4];
  for (int i = 5; i < argc; ++i) {
    const std::string raw_path = argv[i];
    const std::string bytes = ReadFileBytes(raw_path);
    const size_t frame_at = raw_path.rfind("frame-");
    if (bytes.size() != size_t(pitch) * height || frame_at == std::string::npos) {
      fprintf(stderr, "%s: %s is not a destination of %u x %u bytes\n", argv[0], raw_path.c_str(), pitch, height);
      return 1;
    }
    const std::string png = folder + "/" + raw_path.substr(frame_at, raw_path.size() - frame_at - 4) + ".png";
    const uint32_t width = pitch / bytes_per_pixel;
    const std::vector<uint8_t> rgb =
        DestinationToRgb(reinterpret_cast<const uint8_t*>(bytes.data()), width, height, pitch, bytes_per_pixel);
    std::string error;
    if (!WritePng(zamo::PlatformFileIo(), png, rgb, width, height, {raw_path}, error)) {
      fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
      return 1;
    }
    printf("%s\n", png.c_str());
  }
  return 0;
}
