// Glyph drawing: the lines of the line set rendered with FreeType, centred on
// the display width and stacked down from the top of the band.
//
// Every glyph is loaded and rendered twice per copy call, once to measure its
// line and once to draw it; nothing is cached and nothing allocated, so a
// copy call costs the same on every frame of a cue.
#include "draw.h"

#include "overlay.h"

namespace {

const FT_Int32 kLoadFlags = FT_LOAD_RENDER;  // 8-bit anti-aliased coverage
const int kAdvanceFractionBits = 6;          // the slot's advance is 26.6 fixed point

// Loads and renders the glyph of byte `code` into the slot; false when
// FreeType fails, and the character is then left out of measure and drawing.
bool RenderGlyph(FT_Face face, unsigned char code) { return FT_Load_Char(face, code, kLoadFlags) == 0; }

// Advance of the glyph in the slot, whole pixels, sign kept.
int32_t AdvancePixels(FT_GlyphSlot slot) { return static_cast<int32_t>(slot->advance.x >> kAdvanceFractionBits); }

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
      layout.writer(layout, slot->bitmap, x + slot->bitmap_left, baseline - slot->bitmap_top);
      x += AdvancePixels(slot);
    }
  }
}
