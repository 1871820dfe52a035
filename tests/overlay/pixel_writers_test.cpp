// The pixel writers, from small hand-made glyph bitmaps: the grey of each
// coverage level in both formats, replacing without blending, clipping at the
// destination's edges, and writes kept inside a destination smaller than the
// layout it was made for.
#include "overlay/src/pixel_writers.h"

#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace zamo::overlay;

namespace {

const uint8_t kMarker = 0xAB;     // what every destination byte holds before a write
const uint32_t kGuardBytes = 64;  // markers before and after the destination

// A destination of `width` x `height` pixels whose band starts at
// `band_first_row`, laid out as the layout would leave it during a copy call,
// inside a buffer with guard bytes on both sides.
struct Destination {
  Destination(uint32_t width, uint32_t height, uint32_t bytes_per_pixel, uint32_t band_first_row)
      : bytes(kGuardBytes + size_t(width) * height * bytes_per_pixel + kGuardBytes, kMarker) {
    layout.width = uint16_t(width);
    layout.height = uint16_t(height);
    layout.bytes_per_pixel = bytes_per_pixel;
    layout.bits_per_pixel = uint8_t(8 * bytes_per_pixel);
    layout.band_offset = band_first_row * width * bytes_per_pixel;
    layout.destination = bytes.data() + kGuardBytes;
    layout.destination_bytes = uint64_t(width) * height * bytes_per_pixel;
    layout.band_pointer = layout.destination + layout.band_offset;
  }
  // The little-endian pixel value at column x, destination row y.
  uint32_t Pixel(uint32_t x, uint32_t y) const {
    const uint8_t* p = layout.destination + (size_t(y) * layout.width + x) * layout.bytes_per_pixel;
    uint32_t value = 0;
    for (uint32_t b = layout.bytes_per_pixel; b-- > 0;) value = value << 8 | p[b];
    return value;
  }
  uint32_t Untouched() const { return layout.bytes_per_pixel == 4 ? 0xABABABABu : 0xABABu; }
  bool GuardsIntact() const {
    for (uint32_t i = 0; i < kGuardBytes; ++i)
      if (bytes[i] != kMarker || bytes[bytes.size() - 1 - i] != kMarker) return false;
    return true;
  }
  std::vector<uint8_t> bytes;
  OverlayLayout layout = {};
};

// An 8-bit coverage bitmap as FreeType renders outline glyphs: one byte per
// pixel, rows `width` bytes apart.
struct Bitmap {
  Bitmap(uint32_t width, uint32_t rows, std::vector<uint8_t> coverage) : coverage(std::move(coverage)) {
    bitmap.width = width;
    bitmap.rows = rows;
    bitmap.pitch = int(width);
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    bitmap.num_grays = 256;
    bitmap.buffer = this->coverage.data();
  }
  Bitmap(const Bitmap&) = delete;  // the FT_Bitmap points into this object's coverage
  std::vector<uint8_t> coverage;
  FT_Bitmap bitmap = {};
};

struct Format {
  const char* name;
  PixelWriter writer;
  uint32_t bytes_per_pixel;
};
const Format kFormats[] = {{"32-bit", WritePixels32, 4}, {"16-bit", WritePixels16, 2}};

// The grey of a coverage level; the first test pins it to hand-computed values.
uint32_t Grey(uint32_t bytes_per_pixel, uint8_t cov) {
  return bytes_per_pixel == 4 ? cov * 0x10101u : uint32_t((cov >> 3) << 11 | (cov >> 2) << 5 | cov >> 3);
}

TEST(PixelWriters, CoverageBecomesAGreyOfThatLevel) {
  // coverage, 32-bit pixel, 5-6-5 pixel (worked out by hand from the fields'
  // top bits: 128 is 10000 100000 10000).
  struct Grey {
    uint8_t coverage;
    uint32_t grey32, grey16;
  } greys[] = {
      {255, 0x00FFFFFF, 0xFFFF}, {128, 0x00808080, 0x8410}, {1, 0x00010101, 0x0000},
      {4, 0x00040404, 0x0020},   {8, 0x00080808, 0x0841},   {200, 0x00C8C8C8, 0xCE59},
  };
  for (const Format& format : kFormats) {
    for (const Grey& grey : greys) {
      SCOPED_TRACE(testing::Message() << format.name << " coverage " << int(grey.coverage));
      Destination d(8, 10, format.bytes_per_pixel, 6);
      Bitmap glyph(1, 1, {grey.coverage});
      format.writer(d.layout, glyph.bitmap, 2, 1);
      for (uint32_t y = 0; y < 10; ++y) {
        for (uint32_t x = 0; x < 8; ++x) {
          const bool glyph_pixel = x == 2 && y == 7;
          const uint32_t want = !glyph_pixel ? d.Untouched() : format.bytes_per_pixel == 4 ? grey.grey32 : grey.grey16;
          EXPECT_EQ(d.Pixel(x, y), want) << x << "," << y;
        }
      }
      EXPECT_TRUE(d.GuardsIntact());
    }
  }
}

TEST(PixelWriters, CoverageZeroLeavesThePixelAndALaterGlyphReplaces) {
  for (const Format& format : kFormats) {
    SCOPED_TRACE(format.name);
    Destination d(8, 10, format.bytes_per_pixel, 6);
    Bitmap first(3, 1, {255, 128, 200});
    Bitmap later(3, 1, {1, 0, 0});
    format.writer(d.layout, first.bitmap, 1, 0);
    format.writer(d.layout, later.bitmap, 2, 0);
    const bool wide = format.bytes_per_pixel == 4;
    EXPECT_EQ(d.Pixel(0, 6), d.Untouched());
    EXPECT_EQ(d.Pixel(1, 6), wide ? 0x00FFFFFFu : 0xFFFFu);
    EXPECT_EQ(d.Pixel(2, 6), wide ? 0x00010101u : 0x0000u) << "replaced, not blended";
    EXPECT_EQ(d.Pixel(3, 6), wide ? 0x00C8C8C8u : 0xCE59u) << "coverage 0 keeps the earlier glyph";
    EXPECT_EQ(d.Pixel(4, 6), d.Untouched()) << "coverage 0 keeps the marker";
  }
}

// A 3 x 3 bitmap with a different coverage in every pixel, so that each
// written pixel shows which bitmap pixel landed there.
Bitmap Numbered() { return Bitmap(3, 3, {10, 20, 30, 40, 50, 60, 70, 80, 90}); }

struct Written {
  uint32_t x, y;
  uint8_t coverage;
};

// Every pixel of d (of the layout's full geometry) holds the grey of its
// entry in `written`, or is untouched; the guards are intact. A pixel that
// lies partly past the end of a smaller destination shows as untouched.
void ExpectWritten(const Destination& d, const std::vector<Written>& written) {
  const size_t pixels = size_t(d.layout.width) * d.layout.height;
  std::vector<uint32_t> want(pixels, d.Untouched());
  for (const Written& w : written) want[w.y * d.layout.width + w.x] = Grey(d.layout.bytes_per_pixel, w.coverage);
  size_t differing = 0;
  for (uint32_t y = 0; y < d.layout.height; ++y)
    for (uint32_t x = 0; x < d.layout.width; ++x)
      if (d.Pixel(x, y) != want[y * d.layout.width + x] && differing++ < 8)
        ADD_FAILURE() << "pixel " << x << "," << y << " is 0x" << std::hex << d.Pixel(x, y) << ", want 0x"
                      << want[y * d.layout.width + x];
  EXPECT_EQ(differing, 0u);
  EXPECT_TRUE(d.GuardsIntact());
}

struct ClipCase {
  const char* name;
  int32_t column, band_row;
  std::vector<Written> written;  // every pixel that changes
};

TEST(PixelWriters, ClipsAtTheEdgesOfTheDestination) {
  // 8 x 10 pixels, band from row 6.
  const ClipCase cases[] = {
      {"inside",
       2,
       1,
       {{2, 7, 10}, {3, 7, 20}, {4, 7, 30}, {2, 8, 40}, {3, 8, 50}, {4, 8, 60}, {2, 9, 70}, {3, 9, 80}, {4, 9, 90}}},
      {"left of column 0", -1, 0, {{0, 6, 20}, {1, 6, 30}, {0, 7, 50}, {1, 7, 60}, {0, 8, 80}, {1, 8, 90}}},
      {"past the last column", 6, 0, {{6, 6, 10}, {7, 6, 20}, {6, 7, 40}, {7, 7, 50}, {6, 8, 70}, {7, 8, 80}}},
      {"below the last row", 0, 2, {{0, 8, 10}, {1, 8, 20}, {2, 8, 30}, {0, 9, 40}, {1, 9, 50}, {2, 9, 60}}},
      {"above the band, inside the destination",
       3,
       -4,
       {{3, 2, 10}, {4, 2, 20}, {5, 2, 30}, {3, 3, 40}, {4, 3, 50}, {5, 3, 60}, {3, 4, 70}, {4, 4, 80}, {5, 4, 90}}},
      {"above the first row", 0, -7, {{0, 0, 40}, {1, 0, 50}, {2, 0, 60}, {0, 1, 70}, {1, 1, 80}, {2, 1, 90}}},
      {"bottom right corner", 7, 3, {{7, 9, 10}}},
      {"wholly outside", 8, 0, {}},
      {"far outside", -2000000000, 2000000000, {}},
  };
  for (const Format& format : kFormats) {
    for (const ClipCase& c : cases) {
      SCOPED_TRACE(testing::Message() << format.name << ", " << c.name);
      Destination d(8, 10, format.bytes_per_pixel, 6);
      Bitmap glyph = Numbered();
      format.writer(d.layout, glyph.bitmap, c.column, c.band_row);
      ExpectWritten(d, c.written);
    }
  }
}

TEST(PixelWriters, StayInsideTheLayoutAndThisCallsDestination) {
  // The layout was made for 8 x 10 pixels at 32 bits, band from row 6; this
  // call's destination has other bytes. The layout's geometry places the
  // pixels, and only those inside both are written.
  struct Case {
    const char* name;
    uint64_t destination_bytes;
    int32_t column, band_row;
    std::vector<Written> written;
  } cases[] = {
      {"fewer rows", 7 * 32, 2, 0, {{2, 6, 10}, {3, 6, 20}, {4, 6, 30}}},
      {"a pixel only partly inside", 6 * 32 + 14, 1, 0, {{1, 6, 10}, {2, 6, 20}}},
      {"narrower pitch, band beyond the end", 5 * 32, 0, -2, {{0, 4, 10}, {1, 4, 20}, {2, 4, 30}}},
      {"nothing left", 0, 0, -6, {}},
      // A taller destination than the layout's: its rows past the layout's
      // height (here the guard bytes) are not the band's to write.
      {"more rows than the layout",
       12 * 32,
       0,
       2,
       {{0, 8, 10}, {1, 8, 20}, {2, 8, 30}, {0, 9, 40}, {1, 9, 50}, {2, 9, 60}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Destination d(8, 10, 4, 6);
    d.layout.destination_bytes = c.destination_bytes;
    Bitmap glyph = Numbered();
    WritePixels32(d.layout, glyph.bitmap, c.column, c.band_row);
    ExpectWritten(d, c.written);
  }
}

TEST(PixelWriters, WriteNothingForBitmapsThatAreNotGreyCoverage) {
  std::vector<uint8_t> ones(64, 0xFF);
  struct Case {
    const char* name;
    unsigned char pixel_mode;
    uint32_t width, rows;
    int pitch;
    uint8_t* buffer;
  } cases[] = {
      {"1-bit embedded bitmap", FT_PIXEL_MODE_MONO, 8, 2, 1, ones.data()},
      {"colour bitmap", FT_PIXEL_MODE_BGRA, 2, 2, 8, ones.data()},
      {"grey rows narrower than the width", FT_PIXEL_MODE_GRAY, 4, 2, 2, ones.data()},
      {"empty bitmap of a space", FT_PIXEL_MODE_GRAY, 0, 0, 0, nullptr},
      {"no buffer", FT_PIXEL_MODE_GRAY, 2, 2, 2, nullptr},
  };
  for (const Format& format : kFormats) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << format.name << ", " << c.name);
      Destination d(8, 10, format.bytes_per_pixel, 6);
      FT_Bitmap bitmap = {};
      bitmap.pixel_mode = c.pixel_mode;
      bitmap.width = c.width;
      bitmap.rows = c.rows;
      bitmap.pitch = c.pitch;
      bitmap.buffer = c.buffer;
      format.writer(d.layout, bitmap, 0, 0);
      EXPECT_EQ(std::count(d.bytes.begin(), d.bytes.end(), kMarker), std::ptrdiff_t(d.bytes.size()));
    }
  }
}

TEST(PixelWriters, NoneWritesNothing) {
  Destination d(8, 10, 3, 6);
  Bitmap glyph = Numbered();
  WritePixelsNone(d.layout, glyph.bitmap, 0, 0);
  EXPECT_EQ(std::count(d.bytes.begin(), d.bytes.end(), kMarker), std::ptrdiff_t(d.bytes.size()));
}

// The plainest form of a writer: every bitmap pixel on its own, tested
// against the layout's width and height and against this call's destination.
void PlainWrite(const OverlayLayout& layout, const FT_Bitmap& bitmap, int32_t column, int32_t band_row) {
  const int64_t row_bytes = int64_t(layout.width) * layout.bytes_per_pixel;
  const int64_t band_first_row = layout.band_offset / row_bytes;
  for (int64_t i = 0; i < int64_t(bitmap.width); ++i) {
    for (int64_t j = 0; j < int64_t(bitmap.rows); ++j) {
      const int64_t cx = column + i, ry = band_row + j;
      if (cx < 0 || cx >= layout.width || band_first_row + ry < 0 || band_first_row + ry >= layout.height) continue;
      const uint8_t cov = bitmap.buffer[j * bitmap.width + i];
      if (!cov) continue;
      const int64_t at = int64_t(layout.band_offset) + (ry * layout.width + cx) * layout.bytes_per_pixel;
      if (at < 0 || at + layout.bytes_per_pixel > int64_t(layout.destination_bytes)) continue;
      uint8_t* pixel = layout.destination + at;
      if (layout.bytes_per_pixel == 4) {
        pixel[0] = pixel[1] = pixel[2] = cov;
        pixel[3] = 0;
      } else {
        const uint16_t grey = uint16_t((cov >> 3) << 11 | (cov >> 2) << 5 | cov >> 3);
        pixel[0] = uint8_t(grey);
        pixel[1] = uint8_t(grey >> 8);
      }
    }
  }
}

TEST(PixelWriters, AgreeWithThePlainestFormOnRandomGlyphs) {
  std::mt19937 random(2024);
  for (int round = 0; round < 3000; ++round) {
    const Format& format = kFormats[random() % 2];
    const uint32_t width = 1 + random() % 24, height = 1 + random() % 24;
    const uint32_t band_first_row = random() % height;
    Destination d(width, height, format.bytes_per_pixel, band_first_row);
    // Now and then this call's destination is smaller than the layout's, or
    // larger (reaching into the guard bytes after it).
    if (random() % 4 == 0) d.layout.destination_bytes = random() % (d.layout.destination_bytes + 1);
    else if (random() % 4 == 0) d.layout.destination_bytes += random() % (kGuardBytes + 1);
    Destination plain = d;
    plain.layout.destination = plain.bytes.data() + kGuardBytes;
    plain.layout.band_pointer = plain.layout.destination + plain.layout.band_offset;

    const uint32_t glyph_width = random() % 12, glyph_rows = random() % 12;
    std::vector<uint8_t> coverage(size_t(glyph_width) * glyph_rows);
    for (uint8_t& c : coverage) c = random() % 3 == 0 ? 0 : uint8_t(random());
    Bitmap glyph(glyph_width, glyph_rows, coverage);
    const int32_t column = int32_t(random() % 40) - 16, band_row = int32_t(random() % 60) - 36;
    SCOPED_TRACE(testing::Message() << "round " << round << ": " << format.name << " " << width << "x" << height
                                    << " band row " << band_first_row << ", glyph " << glyph_width << "x" << glyph_rows
                                    << " at " << column << "," << band_row);
    format.writer(d.layout, glyph.bitmap, column, band_row);
    PlainWrite(plain.layout, glyph.bitmap, column, band_row);
    ASSERT_EQ(memcmp(d.bytes.data(), plain.bytes.data(), d.bytes.size()), 0);
  }
}

}  // namespace
