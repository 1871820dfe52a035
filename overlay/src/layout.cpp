// The overlay layout: everything wrapping and drawing need, derived from the
// pitch and height of the first copy call after an open.
//
// The font size, line gap, band row and characters per line are defined as
// double-precision products with truncation. This library runs in
// someone else's process, on CPUs that may lack SSE2 and under an FPU control
// word it doesn't own, so each is computed here in integer arithmetic that
// equals the double-precision definition for every possible input (a test
// compares the two over all of them).
#include "layout.h"

#include <stdlib.h>
#include <string.h>

#include "pixel_writers.h"

namespace zamo::overlay {

void ReleaseLineSet(OverlayState& s) {
  if (!s.lines) return;
  for (char* line : s.lines->lines) free(line);
  free(s.lines);
  s.lines = nullptr;
}

void ResetLayout(OverlayState& s) {
  ReleaseLineSet(s);
  OverlayLayout& layout = s.layout;
  const uint16_t display_width = layout.display_width;
  layout = OverlayLayout{};
  layout.display_width = display_width;
  s.glyph_box = GlyphBox{};
}

namespace {

// Nominal screen width, in pixels, for the destination heights it is known for.
struct DisplayWidthEntry {
  uint32_t height;         // rows
  uint16_t display_width;  // pixels
};
const DisplayWidthEntry kDisplayWidths[] = {
    {200, 320},  {240, 320},   {400, 640},  {480, 640},  {600, 800},   {720, 1280},
    {960, 1280}, {1024, 1280}, {768, 1024}, {864, 1152}, {1200, 1600},
};

// Tried in this order; a tie keeps the earlier, larger pixel.
const uint32_t kBytesPerPixelCandidates[] = {4, 3, 2};
const int64_t kNoDistance = 65535;  // pixels; a candidate this far off is never taken

// The factors (kFontSizeNumerator and the others) are the front's limits.
static_assert(kMaxCharsPerLine == UINT8_MAX, "the layout counts the characters per line in 8 bits");

const uint32_t kBandLines = kLineCount;  // the band holds three line heights at first

// Makes the line set, or grows its buffers so that each holds
// `buffer_bytes`, keeping their text and zero-filling the rest. A set whose
// buffers can't be had is released: too small a buffer must never stay.
void EnsureLineSet(OverlayState& s, uint32_t buffer_bytes) {
  if (s.lines && s.lines->buffer_bytes >= buffer_bytes) return;
  char* grown[kLineCount] = {};
  bool made = true;
  for (char*& line : grown) made = made && (line = static_cast<char*>(calloc(1, buffer_bytes)));
  LineSet* lines = s.lines ? s.lines : static_cast<LineSet*>(calloc(1, sizeof(LineSet)));
  if (!made || !lines) {
    for (char* line : grown) free(line);
    if (lines != s.lines) free(lines);
    ReleaseLineSet(s);
    return;
  }
  for (uint32_t i = 0; i < kLineCount; ++i) {
    if (lines->lines[i]) memcpy(grown[i], lines->lines[i], lines->buffer_bytes);
    free(lines->lines[i]);
    lines->lines[i] = grown[i];
  }
  lines->buffer_bytes = buffer_bytes;
  s.lines = lines;
}

}  // namespace

uint16_t DisplayWidthForHeight(uint32_t height, uint16_t previous) {
  for (const DisplayWidthEntry& entry : kDisplayWidths)
    if (entry.height == height) return entry.display_width;
  return previous;
}

uint8_t FontPixelSizeForHeight(uint16_t height) {
  return static_cast<uint8_t>(kFontSizeNumerator * height / kFontSizeDenominator);
}

uint8_t LineGapForSize(uint8_t font_pixel_size) {
  return static_cast<uint8_t>(kLineGapNumerator * font_pixel_size / kLineGapDenominator);
}

uint32_t BandFirstRow(uint16_t height) { return kBandRowNumerator * height / kBandRowDenominator; }

uint8_t CharsPerLine(uint16_t display_width, uint8_t font_pixel_size) {
  // A size of 0 has no finite quotient: no character fits.
  if (font_pixel_size == 0) return 0;
  return static_cast<uint8_t>(kCharsNumerator * display_width / (kCharsDenominator * font_pixel_size));
}

uint16_t WidthForPitch(uint32_t pitch, uint16_t display_width) {
  uint16_t width = 0;
  int64_t best = kNoDistance;
  for (uint32_t divisor : kBytesPerPixelCandidates) {
    if (pitch % divisor != 0) continue;
    uint32_t candidate = pitch / divisor;
    int64_t difference = static_cast<int32_t>(candidate - display_width);
    int64_t distance = difference < 0 ? -difference : difference;
    if (distance < best) {
      width = static_cast<uint16_t>(candidate);
      best = distance;
    }
  }
  return width;
}

void ComputeLayout(OverlayState& s, uint8_t* destination, uint32_t pitch, uint32_t height) {
  OverlayLayout& layout = s.layout;
  layout.height = static_cast<uint16_t>(height);
  layout.display_width = DisplayWidthForHeight(height, layout.display_width);

  layout.width = WidthForPitch(pitch, layout.display_width);

  // A width of 0 (no divisor fits, pitch 0, or a candidate whose low 16 bits
  // are 0) leaves no depth: nothing is blanked or drawn for this layout.
  layout.bits_per_pixel = layout.width ? static_cast<uint8_t>(8u * (pitch / layout.width)) : 0;
  layout.bytes_per_pixel = layout.bits_per_pixel / 8u;

  layout.font_pixel_size = FontPixelSizeForHeight(layout.height);
  layout.line_gap = LineGapForSize(layout.font_pixel_size);
  if (s.font.face) FT_Set_Pixel_Sizes(s.font.face, 0, layout.font_pixel_size);

  const uint32_t row_bytes = uint32_t(layout.width) * layout.bytes_per_pixel;
  const uint32_t line_height = uint32_t(layout.font_pixel_size) + layout.line_gap;
  layout.band_extent = kBandLines * line_height * row_bytes;
  layout.band_pointer = nullptr;
  layout.band_offset = BandFirstRow(layout.height) * row_bytes;
  layout.chars_per_line = CharsPerLine(layout.display_width, layout.font_pixel_size);

  // Every row of the destination, but never more than this call brought.
  layout.destination = destination;
  layout.destination_bytes = uint64_t(pitch) * height;
  uint64_t blank_bytes = uint64_t(layout.height) * row_bytes;
  if (blank_bytes > layout.destination_bytes) blank_bytes = layout.destination_bytes;
  if (destination && blank_bytes) memset(destination, 0, static_cast<size_t>(blank_bytes));
  // Blanked with the rest: no glyph of an earlier cue is left to clear.
  s.glyph_box = GlyphBox{};

  EnsureLineSet(s, uint32_t(layout.chars_per_line) + 1);

  switch (layout.bits_per_pixel) {
    case 16: layout.writer = WritePixels16; break;
    case 32: layout.writer = WritePixels32; break;
    default: layout.writer = WritePixelsNone; break;
  }
  // A layout without a width, a height, a depth or lines is made again on
  // every copy, until one brings a destination it fits or the lines can be had.
  layout.ready = layout.width && layout.height && layout.bits_per_pixel && s.lines;
}

}  // namespace zamo::overlay
