// The layout: geometry, font size and band for each destination, and the
// integer arithmetic that stands in for the double-precision definitions.
#include "overlay/src/layout.h"

#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "overlay/src/pixel_writers.h"

using namespace zamo::overlay;

namespace {

// One expected result per table height. band_rows is three line heights, so 480 rows give 3 x 12 =
// 36 rows, starting at row 432.
struct HeightRow {
  uint32_t height;
  uint16_t display_width;
  uint8_t font_pixel_size, line_gap, line_height, chars_per_line;
  uint32_t band_first_row, band_rows;
};

// The values follow from the height. At 720 rows the size is 720 x 0.0225 = 16.2, kept as 16, the
// gap 16 x 0.2222 = 3.55, kept as 3, and a line holds 1280 / (16 x 0.75) = 106 characters.
const HeightRow kHeights[] = {
    {200, 320, 4, 0, 4, 106, 180, 12},    {240, 320, 5, 1, 6, 85, 216, 18},      {400, 640, 9, 2, 11, 94, 360, 33},
    {480, 640, 10, 2, 12, 85, 432, 36},   {600, 800, 13, 2, 15, 82, 540, 45},    {720, 1280, 16, 3, 19, 106, 648, 57},
    {768, 1024, 17, 3, 20, 80, 691, 60},  {864, 1152, 19, 4, 23, 80, 777, 69},   {960, 1280, 21, 4, 25, 81, 864, 75},
    {1024, 1280, 23, 5, 28, 74, 921, 84}, {1200, 1600, 27, 6, 33, 79, 1080, 99},
};

// ComputeLayout allocates the line set in a state that lives on the test's stack, so each test has
// to release it before the state goes out of scope.
void ReleaseState(OverlayState& s) { ReleaseLineSet(s); }

TEST(Layout, EveryTableHeightAtFourBytesPerPixel) {
  for (const HeightRow& row : kHeights) {
    SCOPED_TRACE(row.height);
    OverlayState s = {};
    const uint32_t pitch = row.display_width * 4u;
    std::vector<uint8_t> destination(size_t(pitch) * row.height, 0xAB);
    ComputeLayout(s, destination.data(), pitch, row.height);
    const OverlayLayout& l = s.layout;
    EXPECT_TRUE(l.ready);
    EXPECT_EQ(l.display_width, row.display_width);
    EXPECT_EQ(l.width, row.display_width);
    EXPECT_EQ(l.bits_per_pixel, 32);
    EXPECT_EQ(l.font_pixel_size, row.font_pixel_size);
    EXPECT_EQ(l.line_gap, row.line_gap);
    EXPECT_EQ(l.font_pixel_size + l.line_gap, row.line_height);
    EXPECT_EQ(l.chars_per_line, row.chars_per_line);
    // The offset and extent are in bytes, so both scale with the pitch.
    EXPECT_EQ(l.band_offset, row.band_first_row * pitch);
    EXPECT_EQ(l.band_extent, row.band_rows * pitch);
    // ComputeLayout leaves the pointer null even though it was given a destination; only the
    // offset is known at this stage.
    EXPECT_EQ(l.band_pointer, nullptr);
    ASSERT_NE(s.lines, nullptr);
    // The extra byte holds the terminating zero of a full line.
    EXPECT_EQ(s.lines->buffer_bytes, row.chars_per_line + 1u);
    for (char* line : s.lines->lines)
      for (uint32_t i = 0; i <= row.chars_per_line; ++i) EXPECT_EQ(line[i], 0);
    // The buffer was filled with 0xAB, so a zero byte can only come from the blanking.
    size_t blanked = 0;
    for (uint8_t b : destination) blanked += (b == 0);
    EXPECT_EQ(blanked, destination.size()) << "every row is blanked";
    ReleaseState(s);
  }
}

struct PitchRow {
  uint32_t height, pitch;
  uint16_t width;
  uint8_t bits_per_pixel;
  PixelWriter writer;
};

// The candidates are the pitch divided by 4, 3 and 2 where that leaves no remainder. Pitch 1536
// gives 384, 512 and 768; the last two are both 128 away from 640, and the smaller width wins the
// tie.
TEST(Layout, WidthSearchPicksTheCandidateNearestTheDisplayWidth) {
  const PitchRow rows[] = {
      {480, 2560, 640, 32, WritePixels32},  {480, 1280, 640, 16, WritePixels16}, {480, 1920, 640, 24, WritePixelsNone},
      {480, 2816, 704, 32, WritePixels32},  {480, 2400, 600, 32, WritePixels32}, {480, 1536, 512, 24, WritePixelsNone},
      {768, 2048, 1024, 16, WritePixels16},
  };
  for (const PitchRow& row : rows) {
    SCOPED_TRACE(testing::Message() << row.height << " rows, pitch " << row.pitch);
    OverlayState s = {};
    std::vector<uint8_t> destination(size_t(row.pitch) * row.height, 0xAB);
    ComputeLayout(s, destination.data(), row.pitch, row.height);
    EXPECT_EQ(s.layout.width, row.width);
    EXPECT_EQ(s.layout.bits_per_pixel, row.bits_per_pixel);
    EXPECT_EQ(s.layout.bytes_per_pixel, row.bits_per_pixel / 8u);
    // A 24-bit destination gets a width and is blanked, but its writer is the one for no pixels.
    EXPECT_EQ(s.layout.writer, row.writer);
    EXPECT_EQ(destination[destination.size() - 1], 0);
    ReleaseState(s);
  }
}

TEST(Layout, FourHundredEightyRowsAtPitch2560) {
  OverlayState s = {};
  std::vector<uint8_t> destination(2560 * 480, 0xAB);
  ComputeLayout(s, destination.data(), 2560, 480);
  EXPECT_EQ(s.layout.band_offset, 1105920u);
  EXPECT_EQ(s.layout.band_extent, 92160u);
  EXPECT_EQ(s.layout.bytes_per_pixel, 4u);
  EXPECT_EQ(std::count(destination.begin(), destination.end(), 0), 1228800);
  ReleaseState(s);
}

TEST(Layout, HeightOutsideTheTableKeepsTheLastDisplayWidth) {
  OverlayState s = {};
  std::vector<uint8_t> destination(2560 * 500, 0xAB);
  // First movie after load: no display width yet, so the smallest candidate wins.
  ComputeLayout(s, destination.data(), 2560, 500);
  EXPECT_EQ(s.layout.display_width, 0);
  EXPECT_EQ(s.layout.width, 640);
  // The character count comes from the display width, not from the width found by the search, so
  // it is 0 here although the width is 640.
  EXPECT_EQ(s.layout.chars_per_line, 0);
  EXPECT_EQ(std::count(destination.begin(), destination.end(), 0), 2560 * 500);

  // This layout is made only to leave display width 640 in the state; the next call at 500 rows
  // then gives 640 / (11 x 0.75) = 77 characters.
  std::vector<uint8_t> earlier(2560 * 480);
  ComputeLayout(s, earlier.data(), 2560, 480);
  ComputeLayout(s, destination.data(), 2560, 500);
  EXPECT_EQ(s.layout.display_width, 640);
  EXPECT_EQ(s.layout.font_pixel_size, 11);
  EXPECT_EQ(s.layout.line_gap, 2);
  EXPECT_EQ(s.layout.chars_per_line, 77);
  EXPECT_EQ(s.layout.band_offset, 450u * 2560u);
  ReleaseState(s);
}

// The integer forms against the double-precision definitions, over every input.
// Each double result is truncated to an integer first and then kept to its
// field's width, as the definitions say.
TEST(LayoutArithmetic, IntegerFormsEqualDoublePrecisionForEveryInput) {
  const double kFontFactor = 0.0225f;  // the single-precision constant, widened
  const double kGapFactor = 0.2222222222222222;
  const double kBandFactor = 0.9;
  const double kCharWidthFactor = 0.75;
  for (uint32_t h = 0; h <= 0xFFFF; ++h) {
    // volatile makes the product be stored as a double, so no extra precision can reach the
    // truncation.
    volatile double size = h * kFontFactor;
    ASSERT_EQ(FontPixelSizeForHeight(uint16_t(h)), uint8_t(int64_t(size))) << h;
    volatile double row = h * kBandFactor;
    ASSERT_EQ(BandFirstRow(uint16_t(h)), uint32_t(int64_t(row))) << h;
  }
  for (uint32_t size = 0; size <= 255; ++size) {
    volatile double gap = size * kGapFactor;
    ASSERT_EQ(LineGapForSize(uint8_t(size)), uint8_t(int64_t(gap))) << size;
  }
  // Size 0 is left out because the reference formula would divide by zero.
  for (uint32_t size = 1; size <= 255; ++size) {
    for (uint32_t width = 0; width <= 0xFFFF; ++width) {
      volatile double chars = width / (size * kCharWidthFactor);
      // The count wraps at 8 bits as well: width 65535 at size 1 gives 87380, which is kept as 84.
      ASSERT_EQ(CharsPerLine(uint16_t(width), uint8_t(size)), uint8_t(int64_t(chars))) << width << " / " << size;
    }
  }
}

TEST(Layout, FontSizeZeroGivesNoCharacters) {
  // Below 45 rows, and where the 8-bit size wraps to 0.
  for (uint32_t height : {0u, 1u, 44u, 11378u, 11400u, 11422u}) {
    SCOPED_TRACE(height);
    OverlayState s = {};
    // With a display width set, a count of 0 can only be due to the font size.
    s.layout.display_width = 1600;
    ComputeLayout(s, nullptr, 6400, height);
    EXPECT_EQ(s.layout.font_pixel_size, 0);
    EXPECT_EQ(s.layout.chars_per_line, 0);
    ReleaseState(s);
  }
  EXPECT_EQ(FontPixelSizeForHeight(45), 1);
  EXPECT_EQ(FontPixelSizeForHeight(11377), 255);
  EXPECT_EQ(FontPixelSizeForHeight(11423), 1);
}

TEST(Layout, PitchWithoutWidthBlanksAndDrawsNothing) {
  for (uint32_t pitch : {0u, 7u, 1001u}) {
    SCOPED_TRACE(pitch);
    OverlayState s = {};
    // For pitch 0 the buffer still gets 480 bytes, so the call receives a real pointer and any
    // stray write shows up.
    std::vector<uint8_t> destination(size_t(pitch ? pitch : 1) * 480, 0xAB);
    ComputeLayout(s, destination.data(), pitch, 480);
    EXPECT_EQ(s.layout.width, 0);
    EXPECT_EQ(s.layout.bits_per_pixel, 0);
    // Pitch 1001 times 36 band rows would not be 0, so the extent is zeroed because no width was
    // found.
    EXPECT_EQ(s.layout.band_extent, 0u);
    EXPECT_EQ(s.layout.writer, WritePixelsNone);
    EXPECT_EQ(std::count(destination.begin(), destination.end(), 0xAB), std::ptrdiff_t(destination.size()));
    ReleaseState(s);
  }
}

TEST(Layout, WidePitchWhoseWidthKeepsSixteenBitsBlanksOnlyItsDestination) {
  // pitch / 4 = 65600 pixels, 64960 from the display width 640, kept to 16
  // bits: width 64 at 32 bits per pixel, so width x bytes per pixel is not
  // the pitch. Nothing may be written past pitch x height.
  const uint32_t pitch = 4 * 65600, height = 3, guard = 4096;
  std::vector<uint8_t> buffer(size_t(pitch) * height + guard, 0xAB);
  OverlayState s = {};
  // Height 3 is not in the table, so this preset display width survives the call and steers the
  // search.
  s.layout.display_width = 640;
  ComputeLayout(s, buffer.data(), pitch, height);
  EXPECT_EQ(s.layout.width, 64);
  EXPECT_EQ(s.layout.bits_per_pixel, 32);
  EXPECT_EQ(s.layout.writer, WritePixels32);
  for (uint32_t i = 0; i < guard; ++i) ASSERT_EQ(buffer[size_t(pitch) * height + i], 0xAB) << i;
  ReleaseState(s);
}

TEST(Layout, LineSetGrowsForALaterLayoutAndKeepsItsText) {
  OverlayState s = {};
  // Height 0 before any table height: no display width, no characters.
  ComputeLayout(s, nullptr, 2560, 0);
  ASSERT_NE(s.lines, nullptr);
  EXPECT_EQ(s.lines->buffer_bytes, 1u);
  ComputeLayout(s, nullptr, 2560, 480);  // 85 characters per line
  ASSERT_EQ(s.lines->buffer_bytes, 86u);
  strcpy(s.lines->lines[1], "kept");
  ComputeLayout(s, nullptr, 1280, 200);  // 106 characters per line
  ASSERT_EQ(s.lines->buffer_bytes, 107u);
  EXPECT_STREQ(s.lines->lines[1], "kept");
  // The text and its terminator fill bytes 0 to 4; the rest, including the bytes gained by growing
  // from 86 to 107, must be zero.
  for (uint32_t i = 5; i < 107; ++i) EXPECT_EQ(s.lines->lines[1][i], 0) << i;
  for (uint32_t i = 0; i < 107; ++i) EXPECT_EQ(s.lines->lines[2][i], 0) << i;
  // This layout needs only 80 bytes per line, yet the larger buffers and their text stay.
  ComputeLayout(s, nullptr, 6400, 1200);  // 79 characters: the set never shrinks
  EXPECT_EQ(s.lines->buffer_bytes, 107u);
  EXPECT_STREQ(s.lines->lines[1], "kept");
  ReleaseState(s);
}

}  // namespace
