// --sheet's drawing: each tile's thumbnail of the buffer and its strip of
// the band at full size, the tiles laid out and labelled with a font of the
// sheet's own, and the names of the sheet's pages.
#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "overlay/overlay.h"
#include "sheet_pages.h"
#include "tools/common/formats/frame_rate.h"
#include "tools/common/io/file_platform.h"
#include "tools/common/png/destination_png.h"
#include "zamopreview_internal.h"

namespace zamo::zamopreview {

namespace {

// A tile's thumbnail is the buffer shrunk by this much on each side.
const uint32_t kThumbDivisor = 4;
const uint32_t kSheetColumns = 4;
const uint32_t kTileMargin = 6;  // pixels around and between tiles, and between a thumbnail and its label
// A glyph's top may stand above its line's font size (an accent on a
// capital); the strip shows this fraction of the font size above the band
// besides. At 200 rows DejaVu Sans's "Å" reaches one row above it.
const uint32_t kStripHeadroomDivisor = 4;

// The labels' font: 3x5 cells drawn at twice the size, one column between
// characters. Each row of a glyph is three bits, the left one the highest.
const uint32_t kGlyphColumns = 3, kGlyphRows = 5, kGlyphScale = 2;
const uint32_t kCharAdvance = (kGlyphColumns + 1) * kGlyphScale;   // pixels
const uint32_t kLabelLineHeight = (kGlyphRows + 2) * kGlyphScale;  // pixels
const uint32_t kLabelLines = 4;
// Characters of a label's longest line: "CUE 4294967295  LINE 4294967295",
// and a time beside frames past ten hours.
const uint32_t kLabelColumns = 32;

struct Glyph {
  char c;
  uint8_t rows[kGlyphRows];
};

const Glyph kGlyphs[] = {
    {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}}, {'2', {7, 1, 7, 4, 7}}, {'3', {7, 1, 7, 1, 7}},
    {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 7, 1, 7}}, {'6', {7, 4, 7, 5, 7}}, {'7', {7, 1, 1, 1, 1}},
    {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 7}}, {'-', {0, 0, 7, 0, 0}}, {':', {0, 2, 0, 2, 0}},
    {'.', {0, 0, 0, 0, 2}}, {'A', {2, 5, 7, 5, 5}}, {'B', {6, 5, 6, 5, 6}}, {'C', {7, 4, 4, 4, 7}},
    {'D', {6, 5, 5, 5, 6}}, {'E', {7, 4, 7, 4, 7}}, {'F', {7, 4, 7, 4, 4}}, {'G', {7, 4, 5, 5, 7}},
    {'H', {5, 5, 7, 5, 5}}, {'I', {7, 2, 2, 2, 7}}, {'L', {4, 4, 4, 4, 7}}, {'M', {5, 7, 7, 5, 5}},
    {'N', {6, 5, 5, 5, 5}}, {'O', {7, 5, 5, 5, 7}}, {'P', {7, 5, 7, 4, 4}}, {'R', {6, 5, 6, 5, 5}},
    {'S', {7, 4, 7, 1, 7}}, {'T', {7, 2, 2, 2, 2}}, {'U', {5, 5, 5, 5, 7}}, {'V', {5, 5, 5, 5, 2}},
    {'W', {5, 5, 7, 7, 5}}, {'Y', {5, 5, 2, 2, 2}},
};

const uint8_t kSheetBackground = 32;  // grey level
const uint8_t kEmptyThumb = 72;       // grey level of a never-shown cue's pictures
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

// Rows of `w` x `h` RGB pixels pasted with their top left corner at x, y.
void Paste(Canvas& canvas, uint32_t x, uint32_t y, const std::vector<uint8_t>& rgb, uint32_t w, uint32_t h) {
  for (uint32_t row = 0; row < h; ++row)
    memcpy(&canvas.rgb[(size_t(y + row) * canvas.width + x) * 3], &rgb[size_t(row) * w * 3], size_t(w) * 3);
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
uint32_t StripHeight(const PreviewGeometry& g) { return g.height - SheetStripTop(g); }
// The thumbnail with its label beside it, and under them the strip.
uint32_t TopHeight(const PreviewGeometry& g) { return std::max(ThumbHeight(g), kLabelLines * kLabelLineHeight); }
uint32_t TileWidth(const PreviewGeometry& g) {
  return std::max(g.width, ThumbWidth(g) + kTileMargin + kLabelColumns * kCharAdvance);
}
uint32_t TileHeight(const PreviewGeometry& g) { return TopHeight(g) + kTileMargin + StripHeight(g); }

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return text;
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

uint32_t SheetStripTop(const PreviewGeometry& g) {
  const uint32_t band = overlay::kBandRowNumerator * g.height / overlay::kBandRowDenominator;
  const uint32_t size = overlay::OverlayLayoutFor(g.pitch, g.height).font_pixel_size;
  const uint32_t headroom = (size + kStripHeadroomDivisor - 1) / kStripHeadroomDivisor;
  return band > headroom ? band - headroom : 0;
}

std::vector<uint8_t> MakeThumbnail(const PreviewGeometry& g, const uint8_t* buffer) {
  const uint32_t w = ThumbWidth(g), h = ThumbHeight(g);
  const uint32_t bytes_per_pixel = g.bits / 8;
  // The columns that fall in a block: the last partial block is left out,
  // unless it is the only one.
  const uint32_t columns = std::min(g.width, w * kThumbDivisor);
  std::vector<uint8_t> rgb(size_t(w) * h * 3);
  std::vector<uint32_t> sums(size_t(w) * 3);
  // Each thumbnail pixel is the mean of its block, so thin text stays
  // visible. A block's rows are summed one row at a time, straight from
  // the buffer.
  for (uint32_t y = 0; y < h; ++y) {
    std::fill(sums.begin(), sums.end(), 0);
    const uint32_t first_row = y * kThumbDivisor, end_row = std::min(g.height, first_row + kThumbDivisor);
    for (uint32_t by = first_row; by < end_row; ++by) {
      const uint8_t* row = buffer + size_t(by) * g.pitch;
      for (uint32_t bx = 0; bx < columns; ++bx) {
        const uint8_t* p = row + size_t(bx) * bytes_per_pixel;
        uint32_t* sum = &sums[size_t(bx / kThumbDivisor) * 3];
        if (bytes_per_pixel == 2) {
          const Rgb8 wide = Widen565(static_cast<uint16_t>(p[0] | (p[1] << 8)));
          sum[0] += wide.r;
          sum[1] += wide.g;
          sum[2] += wide.b;
        } else {
          sum[0] += p[2];
          sum[1] += p[1];
          sum[2] += p[0];
        }
      }
    }
    for (uint32_t x = 0; x < w; ++x) {
      const uint32_t count = (end_row - first_row) * (std::min(columns, (x + 1) * kThumbDivisor) - x * kThumbDivisor);
      for (int c = 0; c < 3; ++c)
        rgb[(size_t(y) * w + x) * 3 + c] = uint8_t(count ? sums[size_t(x) * 3 + c] / count : 0);
    }
  }
  return rgb;
}

std::vector<uint8_t> MakeSheetStrip(const PreviewGeometry& g, const uint8_t* buffer) {
  const uint32_t top = SheetStripTop(g);
  return DestinationToRgb(buffer + size_t(top) * g.pitch, g.width, g.height - top, g.pitch, g.bits / 8);
}

std::vector<std::string> SheetLabel(const SheetTile& tile, double fps) {
  std::string cue = "CUE " + std::to_string(tile.cue);
  if (tile.line) cue += "  LINE " + std::to_string(tile.line);
  if (!tile.first_shown) {
    return {cue, "NEVER SHOWN", "STARTS ON FRAME " + std::to_string(tile.start_frame),
            Upper(FramesTimeText(tile.start_frame, tile.start_frame, fps))};
  }
  const std::string frames = tile.first_shown == tile.last_shown ? "FRAME " + std::to_string(tile.first_shown)
                                                                 : "FRAMES " + std::to_string(tile.first_shown) +
                                                                       " TO " + std::to_string(tile.last_shown);
  return {cue, tile.hidden_by_movie ? "HIDDEN BY THE MOVIE" : "SHOWN", frames,
          Upper(FramesTimeText(tile.first_shown, tile.last_shown, fps))};
}

uint32_t SheetPageTiles(const PreviewGeometry& g) {
  const uint64_t tile_pixels = uint64_t(TileWidth(g) + kTileMargin) * (TileHeight(g) + kTileMargin);
  return uint32_t(std::max<uint64_t>(1, std::min<uint64_t>(kSheetPageTiles, kSheetPagePixels / tile_pixels)));
}

SheetPageLayout LayOutSheetPage(const PreviewGeometry& g, size_t tiles) {
  const uint32_t tile_w = TileWidth(g), tile_h = TileHeight(g);
  const uint32_t columns = std::min<uint32_t>(kSheetColumns, uint32_t(std::max<size_t>(1, tiles)));
  const uint32_t rows = uint32_t((tiles + columns - 1) / columns);
  SheetPageLayout layout;
  layout.width = kTileMargin + columns * (tile_w + kTileMargin);
  layout.height = kTileMargin + std::max<uint32_t>(1, rows) * (tile_h + kTileMargin);
  for (size_t i = 0; i < tiles; ++i) {
    const uint32_t x = kTileMargin + uint32_t(i % columns) * (tile_w + kTileMargin);
    const uint32_t y = kTileMargin + uint32_t(i / columns) * (tile_h + kTileMargin);
    layout.tiles.push_back({x, y, x + ThumbWidth(g) + kTileMargin, y + TopHeight(g) + kTileMargin});
  }
  return layout;
}

std::vector<uint8_t> DrawSheet(const PreviewGeometry& g, const std::vector<SheetTile>& tiles, double fps,
                               uint32_t& width, uint32_t& height) {
  const SheetPageLayout layout = LayOutSheetPage(g, tiles.size());
  width = layout.width;
  height = layout.height;
  std::vector<uint8_t> rgb(size_t(width) * height * 3, kSheetBackground);
  Canvas canvas{rgb, width, height};
  const uint32_t thumb_w = ThumbWidth(g), thumb_h = ThumbHeight(g), strip_h = StripHeight(g);
  for (size_t i = 0; i < tiles.size(); ++i) {
    const SheetTile& tile = tiles[i];
    const SheetTilePlace& place = layout.tiles[i];
    if (tile.thumbnail.empty()) Fill(canvas, place.x, place.y, thumb_w, thumb_h, kEmptyThumb);
    else Paste(canvas, place.x, place.y, tile.thumbnail, thumb_w, thumb_h);
    if (tile.strip.empty()) Fill(canvas, place.x, place.strip_y, g.width, strip_h, kEmptyThumb);
    else Paste(canvas, place.x, place.strip_y, tile.strip, g.width, strip_h);
    uint32_t line_y = place.y;
    for (const std::string& line : SheetLabel(tile, fps)) {
      DrawText(canvas, place.label_x, line_y, line);
      line_y += kLabelLineHeight;
    }
  }
  return rgb;
}

}  // namespace zamo::zamopreview
