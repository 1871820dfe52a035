// Glyph drawing: the lines of the line set rendered with FreeType, centred on
// the display width and stacked down from the top of the band.
//
// Every glyph is loaded and rendered twice per copy call, once to measure its
// line and once to draw it; nothing is cached and nothing allocated, so a
// copy call costs the same on every frame of a cue.
#include "draw.h"

#include <algorithm>

#include "overlay/overlay.h"
#include "pixel_writers.h"

namespace zamo::overlay {

namespace {

const FT_Int32 kLoadFlags = FT_LOAD_RENDER;  // 8-bit anti-aliased coverage
const int kAdvanceFractionBits = 6;          // the slot's advance is 26.6 fixed point

// Loads and renders the glyph of byte `code` into the slot; false when
// FreeType fails, and the character is then left out of measure and drawing.
bool RenderGlyph(FT_Face face, unsigned char code) { return FT_Load_Char(face, code, kLoadFlags) == 0; }

// Advance of the glyph in the slot, whole pixels, sign kept.
int32_t AdvancePixels(FT_GlyphSlot slot) { return static_cast<int32_t>(slot->advance.x >> kAdvanceFractionBits); }

// Grows the box by the rectangle of a bitmap whose left edge is at `column`
// and top edge at destination row `top`, clipped to the layout's width and
// height; a bitmap without pixels, or wholly outside, adds nothing. Once per
// glyph, so the writers' pixel loop stays as it is.
void AddToGlyphBox(GlyphBox& box, const OverlayLayout& layout, const FT_Bitmap& bitmap, int32_t column, int64_t top) {
  if (bitmap.rows == 0 || bitmap.width == 0) return;
  const int64_t first_column = std::max<int64_t>(0, column);
  const int64_t end_column = std::min<int64_t>(layout.width, int64_t(column) + bitmap.width);
  const int64_t first_row = std::max<int64_t>(0, top), end_row = std::min<int64_t>(layout.height, top + bitmap.rows);
  if (first_column >= end_column || first_row >= end_row) return;
  if (box.end_row == 0) {
    box = GlyphBox{uint32_t(first_column), uint32_t(end_column), uint32_t(first_row), uint32_t(end_row)};
    return;
  }
  box.first_column = std::min(box.first_column, uint32_t(first_column));
  box.end_column = std::max(box.end_column, uint32_t(end_column));
  box.first_row = std::min(box.first_row, uint32_t(first_row));
  box.end_row = std::max(box.end_row, uint32_t(end_row));
}

}  // namespace

int32_t MeasureLine(const OverlayState& s, const char* line) {
  FT_Face face = s.font.face;
  FT_GlyphSlot slot = s.font.slot;
  if (!face || !slot || !line) return 0;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(line);
  int32_t sum = 0;
  for (uint32_t i = 0; i < s.layout.chars_per_line && bytes[i]; ++i)
    if (RenderGlyph(face, bytes[i])) sum += AdvancePixels(slot);
  return sum;
}

void DrawLines(OverlayState& s) {
  const OverlayLayout& layout = s.layout;
  FT_Face face = s.font.face;
  FT_GlyphSlot slot = s.font.slot;
  if (!s.lines || s.lines->lines[0][0] == '\0' || !face || !slot || !layout.writer || !layout.band_pointer) return;

  // A depth that writes nothing leaves nothing to clear; one that writes has
  // a width and bytes per pixel, so a row of bytes to count the band's rows by.
  const bool writes = layout.writer != WritePixelsNone;
  const int64_t band_first_row = writes ? layout.band_offset / (int64_t(layout.width) * layout.bytes_per_pixel) : 0;
  const uint32_t chars_per_line = layout.chars_per_line;
  const int32_t size = layout.font_pixel_size;
  const int32_t line_height = size + layout.line_gap;
  for (int32_t l = 0; l < kLineCount; ++l) {
    const unsigned char* line = reinterpret_cast<const unsigned char*>(s.lines->lines[l]);
    if (line[0] == '\0') break;  // the lines after an empty one are empty too

    int32_t x = (int32_t(layout.display_width) - MeasureLine(s, s.lines->lines[l])) / 2;
    const int32_t baseline = size + l * line_height;
    for (uint32_t i = 0; i < chars_per_line && line[i]; ++i) {
      if (!RenderGlyph(face, line[i])) continue;
      const int32_t column = x + slot->bitmap_left, band_row = baseline - slot->bitmap_top;
      if (writes) AddToGlyphBox(s.glyph_box, layout, slot->bitmap, column, band_first_row + band_row);
      layout.writer(layout, slot->bitmap, column, band_row);
      x += AdvancePixels(slot);
    }
  }
}

}  // namespace zamo::overlay
