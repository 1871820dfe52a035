// Helpers of the font tests: FreeType faces, rendered glyphs as everything
// the overlay reads of them, and the plainest drawing of Unicode lines with
// the committed font, to hold the overlay's drawing against.
#pragma once

#include <ft2build.h>
#include <stdint.h>

#include <string>
#include <vector>
#include FT_FREETYPE_H

// One FreeType library and face 0 of `path`, released with the object; the
// face is null when the file cannot be opened.
struct Face {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  explicit Face(const std::string& path);
  ~Face();
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;
};

// A glyph rendered with the overlay's load flags: bitmap, bearings, advance.
struct Rendered {
  bool loaded = false;
  unsigned rows = 0, width = 0;
  int pitch = 0, left = 0, top = 0;
  long advance = 0;  // 26.6
  std::vector<uint8_t> pixels;
  bool operator==(const Rendered& o) const;
};

Rendered Render(FT_Face face, FT_UInt glyph);

// A 32-bit destination of width x height pixels (pitch width x 4), zero but
// for `lines` drawn with the committed font by glyph index as the overlay
// lays them out: centred on `display_width`, the first baseline a font size
// below the band's first row, one line height apart, coverage as grey.
std::vector<uint8_t> DrawReference(const std::vector<std::u32string>& lines, uint32_t width, uint32_t height,
                                   uint16_t display_width);

// Empty when the two destinations of 32-bit pixels agree, else how many
// pixels differ and where the first ones are.
std::string DescribeDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, uint32_t width);

// The big-endian 32-bit word at `at` of a font file.
uint32_t Be32(const std::string& b, size_t at);
// A TrueType table checksum: the sum of the big-endian words of `length`
// bytes from `at`, the last word padded with zeros.
uint32_t Checksum(const std::string& b, size_t at, size_t length);
