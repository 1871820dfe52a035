// --sheet's drawing: thumbnails of the buffer, the tiles labelled with a
// font of its own, and the names of the sheet's pages.
#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "sheet_pages.h"
#include "tools/common/io/file_platform.h"
#include "tools/common/png/destination_png.h"
#include "zamopreview_internal.h"

namespace zamo::zamopreview {

namespace {

// A tile's thumbnail is the buffer shrunk by this much on each side.
const uint32_t kThumbDivisor = 4;
const uint32_t kSheetColumns = 4;
const uint32_t kTileMargin = 6;  // pixels around and between tiles

// The labels' font: 3x5 cells drawn at twice the size, one column between
// characters. Each row of a glyph is three bits, the left one the highest.
const uint32_t kGlyphColumns = 3, kGlyphRows = 5, kGlyphScale = 2;
const uint32_t kCharAdvance = (kGlyphColumns + 1) * kGlyphScale;   // pixels
const uint32_t kLabelLineHeight = (kGlyphRows + 2) * kGlyphScale;  // pixels
const uint32_t kLabelLines = 3;

struct Glyph {
  char c;
  uint8_t rows[kGlyphRows];
};

const Glyph kGlyphs[] = {
    {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}}, {'2', {7, 1, 7, 4, 7}}, {'3', {7, 1, 7, 1, 7}},
    {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 7, 1, 7}}, {'6', {7, 4, 7, 5, 7}}, {'7', {7, 1, 1, 1, 1}},
    {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 7}}, {'-', {0, 0, 7, 0, 0}}, {'A', {2, 5, 7, 5, 5}},
    {'C', {7, 4, 4, 4, 7}}, {'E', {7, 4, 7, 4, 7}}, {'F', {7, 4, 7, 4, 4}}, {'H', {5, 5, 7, 5, 5}},
    {'I', {7, 2, 2, 2, 7}}, {'L', {4, 4, 4, 4, 7}}, {'M', {5, 7, 7, 5, 5}}, {'N', {6, 5, 5, 5, 5}},
    {'O', {7, 5, 5, 5, 7}}, {'R', {6, 5, 6, 5, 5}}, {'S', {7, 4, 7, 1, 7}}, {'T', {7, 2, 2, 2, 2}},
    {'U', {5, 5, 5, 5, 7}}, {'W', {5, 5, 7, 7, 5}},
};

const uint8_t kSheetBackground = 32;  // grey level
const uint8_t kEmptyThumb = 72;       // grey level of a never-shown cue's picture
const uint8_t kLabelInk = 255;

struct Canvas {
  std::vector<uint8_t>& rgb;
  uint32_t width, height;
};

void Fill(Canvas& canvas, uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint8_t grey) {
  for (uint32_t row = y; row < std::min(canvas.height, y + h); ++row)
    for (uint32_t column = x; column < std::min(canvas.width, x + w); ++column)
      memset(&canvas.rgb[(size_t(row) * canvas.width + column) * 3], grey, 3);
}

void DrawText(Canvas& canvas, uint32_t x, uint32_t y, const std::string& text) {
  for (char c : text) {
    for (const Glyph& glyph : kGlyphs) {
      if (glyph.c != c) continue;
      for (uint32_t row = 0; row < kGlyphRows; ++row)
        for (uint32_t column = 0; column < kGlyphColumns; ++column)
          if (glyph.rows[row] >> (kGlyphColumns - 1 - column) & 1)
            Fill(canvas, x + column * kGlyphScale, y + row * kGlyphScale, kGlyphScale, kGlyphScale, kLabelInk);
    }
    x += kCharAdvance;
  }
}

uint32_t ThumbWidth(const PreviewGeometry& g) { return std::max<uint32_t>(1, g.width / kThumbDivisor); }
uint32_t ThumbHeight(const PreviewGeometry& g) { return std::max<uint32_t>(1, g.height / kThumbDivisor); }

std::vector<std::string> Label(const SheetTile& tile) {
  std::string first = "CUE " + std::to_string(tile.cue);
  if (tile.line) first += "  LINE " + std::to_string(tile.line);
  return {first, "FRAMES " + std::to_string(tile.start_frame) + "-" + std::to_string(tile.end_frame),
          tile.shown_frame ? "SHOWN " + std::to_string(tile.shown_frame) : std::string("NOT SHOWN")};
}

}  // namespace

std::string SheetPagePath(const std::string& sheet, uint32_t page) {
  if (page <= 1) return sheet;
  const size_t name_start = sheet.find_last_of(kPathSeparators);
  const size_t dot = sheet.rfind('.');
  // A dot that begins the name (".png") or stands in a directory's name is no extension's.
  const bool extension = dot != std::string::npos && dot > (name_start == std::string::npos ? 0 : name_start + 1);
  const size_t at = extension ? dot : sheet.size();
  return sheet.substr(0, at) + "-" + std::to_string(page) + sheet.substr(at);
}

std::vector<uint8_t> MakeThumbnail(const PreviewGeometry& g, const uint8_t* buffer) {
  const std::vector<uint8_t> whole = DestinationToRgb(buffer, g.width, g.height, g.pitch, g.bits / 8);
  const uint32_t w = ThumbWidth(g), h = ThumbHeight(g);
  std::vector<uint8_t> rgb(size_t(w) * h * 3);
  // Each thumbnail pixel is the mean of its block, so thin text stays visible.
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      uint32_t sums[3] = {0, 0, 0}, count = 0;
      for (uint32_t by = y * kThumbDivisor; by < std::min(g.height, (y + 1) * kThumbDivisor); ++by)
        for (uint32_t bx = x * kThumbDivisor; bx < std::min(g.width, (x + 1) * kThumbDivisor); ++bx) {
          const uint8_t* pixel = &whole[(size_t(by) * g.width + bx) * 3];
          sums[0] += pixel[0];
          sums[1] += pixel[1];
          sums[2] += pixel[2];
          ++count;
        }
      for (int c = 0; c < 3; ++c) rgb[(size_t(y) * w + x) * 3 + c] = uint8_t(count ? sums[c] / count : 0);
    }
  }
  return rgb;
}

std::vector<uint8_t> DrawSheet(const PreviewGeometry& g, const std::vector<SheetTile>& tiles, uint32_t& width,
                               uint32_t& height) {
  const uint32_t thumb_w = ThumbWidth(g), thumb_h = ThumbHeight(g);
  uint32_t label_w = 0;
  for (const SheetTile& tile : tiles)
    for (const std::string& line : Label(tile))
      label_w = std::max<uint32_t>(label_w, uint32_t(line.size()) * kCharAdvance);
  const uint32_t tile_w = std::max(thumb_w, label_w), tile_h = thumb_h + kTileMargin + kLabelLines * kLabelLineHeight;
  const uint32_t columns = std::min<uint32_t>(kSheetColumns, uint32_t(std::max<size_t>(1, tiles.size())));
  const uint32_t rows = uint32_t((tiles.size() + columns - 1) / columns);
  width = kTileMargin + columns * (tile_w + kTileMargin);
  height = kTileMargin + std::max<uint32_t>(1, rows) * (tile_h + kTileMargin);
  std::vector<uint8_t> rgb(size_t(width) * height * 3, kSheetBackground);
  Canvas canvas{rgb, width, height};
  for (size_t i = 0; i < tiles.size(); ++i) {
    const uint32_t x = kTileMargin + uint32_t(i % columns) * (tile_w + kTileMargin);
    const uint32_t y = kTileMargin + uint32_t(i / columns) * (tile_h + kTileMargin);
    const SheetTile& tile = tiles[i];
    if (tile.rgb.empty()) {
      Fill(canvas, x, y, thumb_w, thumb_h, kEmptyThumb);
    } else {
      for (uint32_t row = 0; row < thumb_h; ++row)
        memcpy(&rgb[(size_t(y + row) * width + x) * 3], &tile.rgb[size_t(row) * thumb_w * 3], size_t(thumb_w) * 3);
    }
    uint32_t line_y = y + thumb_h + kTileMargin;
    for (const std::string& line : Label(tile)) {
      DrawText(canvas, x, line_y, line);
      line_y += kLabelLineHeight;
    }
  }
  return rgb;
}

}  // namespace zamo::zamopreview
