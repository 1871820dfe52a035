/*
 * Loads a font through FreeType, copies rendered glyphs out of it, and draws text into a 32-bit
 * buffer in a plain way that other drawing can be compared with. DrawReference opens its own Face,
 * asks Render for each glyph twice, first to measure the line and then to draw it, and takes font
 * size, line gap and band position from the overlay's layout functions. DescribeDifference turns
 * two such buffers into a readable message, while Be32 and Checksum work on raw font bytes alone.
 */
#include "font_reference.h"

#include <string.h>

#include <sstream>

#include "overlay/src/layout.h"
#include "test_support.h"

using namespace zamo::overlay;

Face::Face(const std::string& path) {
  if (FT_Init_FreeType(&library) != 0) {
    library = nullptr;
  } else if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
    face = nullptr;
  }
}

Face::~Face() {
  // The face goes first: FT_Done_FreeType also destroys the faces of its library, so the other
  // order would release the face twice.
  if (face) FT_Done_Face(face);
  if (library) FT_Done_FreeType(library);
}

bool Rendered::operator==(const Rendered& o) const {
  return loaded == o.loaded && rows == o.rows && width == o.width && pitch == o.pitch && left == o.left &&
         top == o.top && advance == o.advance && pixels == o.pixels;
}

Rendered Render(FT_Face face, FT_UInt glyph) {
  Rendered r;
  if (FT_Load_Glyph(face, glyph, FT_LOAD_RENDER) != 0) return r;
  const FT_GlyphSlot slot = face->glyph;
  r.loaded = true;
  r.rows = slot->bitmap.rows;
  r.width = slot->bitmap.width;
  r.pitch = slot->bitmap.pitch;
  r.left = slot->bitmap_left;
  r.top = slot->bitmap_top;
  r.advance = slot->advance.x;
  // FreeType gives a negative pitch to bitmaps stored bottom row first, so the byte count takes
  // its absolute value. The bytes are copied because the next FT_Load_Glyph on this face
  // overwrites the slot.
  const size_t bytes = size_t(r.rows) * size_t(r.pitch < 0 ? -r.pitch : r.pitch);
  r.pixels.assign(slot->bitmap.buffer, slot->bitmap.buffer + bytes);
  return r;
}

std::vector<uint8_t> DrawReference(const std::vector<std::u32string>& lines, uint32_t width, uint32_t height,
                                   uint16_t display_width) {
  Face font(CommittedFontPath());
  const uint8_t size = FontPixelSizeForHeight(static_cast<uint16_t>(height));
  const uint8_t gap = LineGapForSize(size);
  const int32_t band_row = static_cast<int32_t>(BandFirstRow(static_cast<uint16_t>(height)));
  FT_Set_Pixel_Sizes(font.face, 0, size);
  std::vector<uint8_t> destination(size_t(width) * 4 * height, 0);
  for (size_t l = 0; l < lines.size(); ++l) {
    int32_t sum = 0;
    // Advances are 26.6 fixed point, so 640 is 10 pixels. Each is cut to whole pixels before
    // adding, exactly as the pen moves below; summing first and shifting once could centre the
    // line differently.
    for (char32_t c : lines[l]) sum += Render(font.face, FT_Get_Char_Index(font.face, c)).advance >> 6;
    int32_t x = (int32_t(display_width) - sum) / 2;
    const int32_t baseline = band_row + size + int32_t(l) * (size + gap);
    for (char32_t c : lines[l]) {
      const Rendered g = Render(font.face, FT_Get_Char_Index(font.face, c));
      for (unsigned j = 0; j < g.rows; ++j) {
        for (unsigned i = 0; i < g.width; ++i) {
          const uint8_t cov = g.pixels[j * g.pitch + i];
          const int32_t px = x + g.left + int32_t(i), py = baseline - g.top + int32_t(j);
          // Zero coverage is skipped so that the empty part of a glyph's box doesn't erase a
          // neighbour it overlaps. A line wider than the display starts at a negative x and is
          // clipped here.
          if (!cov || px < 0 || py < 0 || px >= int32_t(width) || py >= int32_t(height)) continue;
          uint8_t* p = &destination[(size_t(py) * width + px) * 4];
          p[0] = p[1] = p[2] = cov;
          p[3] = 0;
        }
      }
      x += int32_t(g.advance >> 6);
    }
  }
  return destination;
}

std::string DescribeDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, uint32_t width) {
  if (a.size() != b.size()) return "the destinations differ in size";
  size_t differing = 0;
  std::ostringstream first;
  for (size_t i = 0; i < a.size(); i += 4) {
    if (memcmp(&a[i], &b[i], 4) == 0) continue;
    // All differing pixels are counted but only the first eight are listed. With width 640, byte
    // 5132 is pixel 1283, shown as (3,2).
    if (differing++ < 8) first << " (" << (i / 4) % width << "," << (i / 4) / width << ")";
  }
  if (!differing) return "";
  std::ostringstream out;
  out << differing << " pixels differ; first at" << first.str();
  return out.str();
}

uint32_t Be32(const std::string& b, size_t at) {
  return (uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16) | (uint32_t(uint8_t(b[at + 2])) << 8) |
         uint8_t(b[at + 3]);
}

uint32_t Checksum(const std::string& b, size_t at, size_t length) {
  uint32_t sum = 0;
  for (size_t i = 0; i < length; i += 4) {
    uint32_t word = 0;
    // Only `length` decides where the padding starts, even if the string goes on: with length 6
    // the second word is bytes 4 and 5, then two zeros. The sum wraps modulo 2^32.
    for (size_t k = 0; k < 4; ++k) word = (word << 8) | (i + k < length ? uint8_t(b[at + i + k]) : 0);
    sum += word;
  }
  return sum;
}
