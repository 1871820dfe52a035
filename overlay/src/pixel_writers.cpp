// The pixel writers: a rendered glyph's 8-bit coverage written into the band
// as grey pixels, replacing what was there (no blending).
//
// A pixel is written only when its column lies in 0 .. width - 1, its row in
// 0 .. height - 1 of the destination, and all its bytes inside the current
// copy call's destination (which may be smaller than the layout's geometry).
// The writers run on every glyph of every copy call, so these tests are not
// made per pixel: the bitmap's column and row ranges are clipped once and the
// plain loop runs over what is left.
#include "pixel_writers.h"

#include <string.h>

namespace zamo::overlay {

namespace {

// Writes one pixel of grey level `coverage` at `pixel`.
struct Grey32 {
  static const uint32_t kBytes = 4;
  static const uint32_t kGrey = 0x10101;  // coverage into each of the three low bytes
  static void Store(uint8_t* pixel, uint8_t coverage) {
    const uint32_t value = coverage * kGrey;
    // Little-endian byte order, whatever the host's.
    const uint8_t bytes[kBytes] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    memcpy(pixel, bytes, kBytes);
  }
};

struct Grey565 {
  static const uint32_t kBytes = 2;
  static void Store(uint8_t* pixel, uint8_t coverage) {
    // 5 bits of red, 6 of green, 5 of blue, each the top bits of the coverage.
    const uint32_t value = ((coverage >> 3) << 11) | ((coverage >> 2) << 5) | (coverage >> 3);
    pixel[0] = uint8_t(value);
    pixel[1] = uint8_t(value >> 8);
  }
};

int64_t Max(int64_t a, int64_t b) { return a > b ? a : b; }
int64_t Min(int64_t a, int64_t b) { return a < b ? a : b; }

// Where a glyph's bitmap lands: the bitmap columns i with
// 0 <= column + i < width and rows j with 0 <= first destination row + j <
// height, and the byte offset of bitmap pixel (i, j) from the destination's
// start, which grows with i and with j.
struct GlyphPlacement {
  int64_t first_column, end_column, first_row, end_row;
  int64_t band_start;  // the band's first byte, from the destination's start
  int64_t width, bytes_per_pixel;
  int32_t column, band_row;
  size_t stride;  // bytes from one bitmap row to the next
  int64_t Offset(int64_t i, int64_t j) const {
    return band_start + ((band_row + j) * width + column + i) * bytes_per_pixel;
  }
};

// The part of the glyph that the destination's geometry holds; false when
// nothing of it is to be written.
bool PlaceGlyph(const OverlayLayout& layout, const FT_Bitmap& bitmap, int32_t column, int32_t band_row,
                GlyphPlacement& place) {
  // Only 8-bit coverage is read, one byte per pixel with the bitmap width as
  // row stride; a pitch narrower than that would read past the buffer.
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || !bitmap.buffer) return false;
  const int64_t bitmap_width = bitmap.width;
  const int64_t bitmap_rows = bitmap.rows;
  const int64_t pitch = bitmap.pitch;
  if ((pitch < 0 ? -pitch : pitch) < bitmap_width) return false;

  const int64_t width = layout.width;
  const int64_t row_bytes = width * layout.bytes_per_pixel;
  if (row_bytes == 0 || !layout.band_pointer || !layout.destination) return false;
  const int64_t top = layout.band_offset / row_bytes + band_row;

  place.first_column = Max(0, -int64_t(column));
  place.end_column = Min(bitmap_width, width - column);
  place.first_row = Max(0, -top);
  place.end_row = Min(bitmap_rows, int64_t(layout.height) - top);
  place.band_start = int64_t(uintptr_t(layout.band_pointer)) - int64_t(uintptr_t(layout.destination));
  place.width = width;
  place.bytes_per_pixel = layout.bytes_per_pixel;
  place.column = column;
  place.band_row = band_row;
  place.stride = size_t(bitmap_width);
  return place.first_column < place.end_column && place.first_row < place.end_row;
}

// The placed rectangle, when all of it lies inside the destination. Every
// index here lies inside the bitmap and the destination, so native-width
// arithmetic is enough (this matters on the 32-bit build).
template <typename Pixel>
void WriteWholeRectangle(const OverlayLayout& layout, const FT_Bitmap& bitmap, const GlyphPlacement& place) {
  const size_t stride = place.stride;
  const size_t pixel_stride = size_t(place.width * place.bytes_per_pixel);
  const size_t rows = size_t(place.end_row - place.first_row);
  const uint8_t* source_start = bitmap.buffer + size_t(place.first_row) * stride;
  uint8_t* pixel_start = layout.destination + size_t(place.Offset(place.first_column, place.first_row));
  for (size_t i = size_t(place.first_column), n = 0; i < size_t(place.end_column); ++i, ++n) {
    const uint8_t* source = source_start + i;
    uint8_t* pixel = pixel_start + n * size_t(place.bytes_per_pixel);
    for (size_t j = 0; j < rows; ++j) {
      const uint8_t cov = source[j * stride];
      if (cov) Pixel::Store(pixel + j * pixel_stride, cov);
    }
  }
}

// Only a destination smaller than the layout's geometry needs this: each
// pixel is tested on its own, and no address outside the destination is
// ever formed.
template <typename Pixel>
void WriteEachPixelInside(const OverlayLayout& layout, const FT_Bitmap& bitmap, const GlyphPlacement& place,
                          int64_t limit) {
  for (int64_t i = place.first_column; i < place.end_column; ++i) {
    for (int64_t j = place.first_row; j < place.end_row; ++j) {
      const uint8_t cov = bitmap.buffer[j * int64_t(place.stride) + i];
      const int64_t at = place.Offset(i, j);
      if (cov != 0 && at >= 0 && at <= limit) Pixel::Store(layout.destination + at, cov);
    }
  }
}

template <typename Pixel>
void WriteGlyph(const OverlayLayout& layout, const FT_Bitmap& bitmap, int32_t column, int32_t band_row) {
  GlyphPlacement place;
  if (!PlaceGlyph(layout, bitmap, column, band_row, place)) return;
  // The offsets grow with column and row, so the rectangle lies inside the
  // destination when its first and last pixels do.
  const int64_t limit = int64_t(layout.destination_bytes) - int64_t(Pixel::kBytes);
  if (place.Offset(place.first_column, place.first_row) >= 0 &&
      place.Offset(place.end_column - 1, place.end_row - 1) <= limit) {
    WriteWholeRectangle<Pixel>(layout, bitmap, place);
  } else {
    WriteEachPixelInside<Pixel>(layout, bitmap, place, limit);
  }
}

}  // namespace

void WritePixels32(const OverlayLayout& layout, const FT_Bitmap& bitmap, int32_t column, int32_t band_row) {
  WriteGlyph<Grey32>(layout, bitmap, column, band_row);
}

void WritePixels16(const OverlayLayout& layout, const FT_Bitmap& bitmap, int32_t column, int32_t band_row) {
  WriteGlyph<Grey565>(layout, bitmap, column, band_row);
}

void WritePixelsNone(const OverlayLayout&, const FT_Bitmap&, int32_t, int32_t) {}

}  // namespace zamo::overlay
