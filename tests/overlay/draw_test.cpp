// Glyph drawing with the committed font: whole frames compared with
// reference images, and the geometry of the lines (baselines, centring,
// skipped glyphs, empty lines) from the advances that FreeType measures.
#include "overlay/src/draw.h"

#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <initializer_list>
#include <numeric>
#include <string>
#include <vector>

#include "overlay/src/lifecycle.h"
#include "overlay/src/pixel_writers.h"
#include "overlay/src/video_library.h"
#include "tests/support/test_support.h"

using namespace zamo::overlay;

using namespace zamo;

namespace {

// What the writer was handed for one glyph, and where the pen stood.
struct Drawn {
  int32_t pen_x;     // column - left bearing
  int32_t baseline;  // band row + top bearing
  uint32_t width, rows;
  std::vector<uint8_t> coverage;
};

std::vector<Drawn> g_drawn;
FT_GlyphSlot g_drawn_slot;

// A writer that records instead of writing.
void RecordGlyph(const OverlayLayout&, const FT_Bitmap& bitmap, int32_t column, int32_t band_row) {
  Drawn d = {column - g_drawn_slot->bitmap_left, band_row + g_drawn_slot->bitmap_top, bitmap.width, bitmap.rows, {}};
  if (bitmap.buffer) d.coverage.assign(bitmap.buffer, bitmap.buffer + size_t(bitmap.width) * bitmap.rows);
  g_drawn.push_back(d);
}

// A movie "intro.bik" in its own working directory with the committed font,
// run through the overlay's open, copy and close.
class Drawing : public testing::Test {
 protected:
  Drawing() : dir_(true) {
    dir_.CopyFont();
    g_drawn.clear();
  }
  ~Drawing() override { OverlayClose(s_); }

  // Opens the movie, with `subtitles` as its subtitle file unless null.
  void Open(const char* subtitles) {
    if (subtitles) dir_.Write("intro.bis", subtitles);
    BuildFontPath(s_.font);
    OverlayOpen(s_, dir_.File("intro.bik").c_str());
    ASSERT_NE(s_.font.face, nullptr);
  }

  void Copy(std::vector<uint8_t>& destination, uint32_t pitch, uint32_t rows, uint32_t frame) {
    handle_words_[kMovieFrameWordIndex] = frame;
    OverlayCopy(s_, handle_words_, destination.data(), pitch, rows);
  }

  // Opens the movie anew, lays out a destination of pitch x rows, then draws
  // `lines` into it through the recording writer.
  void DrawRecorded(uint32_t pitch, uint32_t rows, const std::vector<std::string>& lines) {
    OverlayClose(s_);
    Open(nullptr);
    destination_.assign(size_t(pitch) * rows, 0);
    Copy(destination_, pitch, rows, 1);
    ASSERT_TRUE(s_.layout.ready);
    ASSERT_NE(s_.lines, nullptr);
    for (int l = 0; l < kLineCount; ++l) {
      std::string line = l < int(lines.size()) ? lines[l] : "";
      ASSERT_LE(line.size(), s_.layout.chars_per_line);
      strcpy(s_.lines->lines[l], line.c_str());
    }
    s_.layout.writer = RecordGlyph;
    g_drawn_slot = s_.font.slot;
    g_drawn.clear();
    Copy(destination_, pitch, rows, 2);
  }

  // The advances, in whole pixels, that the face gives each character of
  // `text` at the layout's font size; characters that fail to load are left out.
  std::vector<int32_t> Advances(const std::string& text) {
    std::vector<int32_t> advances;
    for (unsigned char c : text)
      if (FT_Load_Char(s_.font.face, c, FT_LOAD_RENDER) == 0) advances.push_back(int32_t(s_.font.slot->advance.x >> 6));
    return advances;
  }

  ScopedTempDir dir_;
  OverlayState s_ = {};
  uint32_t handle_words_[8] = {};
  std::vector<uint8_t> destination_;
};

struct ReferenceCase {
  const char* reference;
  uint32_t pitch, rows, bytes_per_pixel;
  const char* subtitles;
};

void PrintTo(const ReferenceCase& c, std::ostream* out) { *out << c.reference; }

class DrawingReference : public Drawing, public testing::WithParamInterface<ReferenceCase> {};

// The whole destination after the copy on which the cue starts, compared bit
// for bit with the committed image (ZAMO_UPDATE_REFERENCES=1 rewrites it).
TEST_P(DrawingReference, FrameMatchesTheReferenceImage) {
  const ReferenceCase& c = GetParam();
  Open(c.subtitles);
  std::vector<uint8_t> destination(size_t(c.pitch) * c.rows, 0x77);
  Copy(destination, c.pitch, c.rows, 5);
  ASSERT_EQ(s_.active_cue, 1u);
  ASSERT_EQ(s_.layout.bytes_per_pixel, c.bytes_per_pixel);
  // Drawn again on the next copy, over the same pixels, the frame stays the same.
  Copy(destination, c.pitch, c.rows, 6);
  const uint32_t width = c.pitch / c.bytes_per_pixel;
  std::vector<uint8_t> rgb = DestinationToRgb(destination.data(), width, c.rows, c.pitch, c.bytes_per_pixel);
  EXPECT_EQ(CompareWithReference(c.reference, rgb, width, c.rows), "");
}

INSTANTIATE_TEST_SUITE_P(
    Frames, DrawingReference,
    testing::Values(
        ReferenceCase{"cue-480x2560-32bpp.png", 2560, 480, 4,
                      "{5}{50}Where are you going? O\xf9 vas-tu ? \xc0 la gare, d\xe9j\xe0 en retard, "
                      "comme toujours.\n"},
        ReferenceCase{"cue-768x2048-16bpp.png", 2048, 768, 2,
                      "{5}{50}The quick brown fox jumps over the lazy dog. \xc6\xd8\xc5 \xe6\xf8\xe5 \xdf \xb0 "
                      "\xa9 \xbd \xbf\xa1\n"},
        ReferenceCase{"cue-1200x6400-32bpp-three-lines.png", 6400, 1200, 4,
                      "{5}{50}It was the best of times, it was the worst of times, it was the age of wisdom, it "
                      "was the age of foolishness, it was the epoch of belief, it was the epoch of incredulity, "
                      "it was the season of Light, it was the season of Darkness, it was the spring of hope.\n"}),
    [](const testing::TestParamInfo<ReferenceCase>& info) {
      std::string name = info.param.reference;
      name = name.substr(0, name.find('.'));
      std::replace(name.begin(), name.end(), '-', '_');
      return name;
    });

TEST_F(Drawing, BaselinesLieOneLineHeightApart) {
  // font pixel size h and line gap g of each height; baselines h, 2h + g, 3h + 2g.
  struct Case {
    uint32_t pitch, rows;
    int32_t baselines[kLineCount];
  } cases[] = {{2560, 480, {10, 22, 34}}, {2048, 768, {17, 37, 57}}, {6400, 1200, {27, 60, 93}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows << " rows");
    DrawRecorded(c.pitch, c.rows, {"Ag", "By", "Cp"});
    ASSERT_EQ(g_drawn.size(), 6u);
    for (size_t k = 0; k < g_drawn.size(); ++k) EXPECT_EQ(g_drawn[k].baseline, c.baselines[k / 2]) << "glyph " << k;
  }
}

TEST_F(Drawing, LinesAreCentredOnTheDisplayWidth) {
  const std::string where = "Where are you going?";
  const std::string one_wider = std::string(63, 'W') + "xz";  // 630 + 6 + 5 = 641 pixels
  const std::string much_wider(80, 'W');                      // 800 pixels
  struct Case {
    const char* name;
    uint32_t pitch;
    std::string text;
    int32_t measured_sum;  // -1: take what the face measures
    int32_t start;         // -1000: (640 - sum) / 2
  } cases[] = {
      {"unpadded pitch", 2560, where, -1, -1000},
      {"padded pitch 2816 centres on column 320, not 352", 2816, where, -1, -1000},
      {"1 pixel wider than the display starts at column 0", 2560, one_wider, 641, 0},
      {"a wider line starts left of column 0", 2560, much_wider, 800, -80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawRecorded(c.pitch, 480, {c.text});
    ASSERT_EQ(s_.layout.display_width, 640);
    std::vector<int32_t> advances = Advances(c.text);
    ASSERT_EQ(advances.size(), c.text.size());
    int32_t sum = 0;
    for (int32_t a : advances) sum += a;
    if (c.measured_sum >= 0) {
      ASSERT_EQ(sum, c.measured_sum);
    }
    const int32_t start = c.start == -1000 ? (640 - sum) / 2 : c.start;
    ASSERT_EQ(g_drawn.size(), c.text.size()) << "every glyph, spaces too, goes to the writer";
    int32_t pen = start;
    for (size_t k = 0; k < g_drawn.size(); ++k) {
      EXPECT_EQ(g_drawn[k].pen_x, pen) << "glyph " << k;
      pen += advances[k];
    }
  }
}

TEST_F(Drawing, AWiderLineIsCutAtColumnZero) {
  // 80 W of 10 pixels start at column -80: the first eight are cut off, the
  // ninth lies at columns 0 to 9 and the 72nd at 630 to 639, each whole, and
  // nothing that was cut reaches into another row.
  Open(nullptr);
  std::vector<uint8_t> destination(2560 * 480);
  Copy(destination, 2560, 480, 1);
  ASSERT_EQ(Advances("W"), std::vector<int32_t>{10});
  strcpy(s_.lines->lines[0], std::string(80, 'W').c_str());
  Copy(destination, 2560, 480, 2);
  auto grey = [&](uint32_t x, uint32_t y) { return destination[(size_t(y) * 640 + x) * 4]; };
  uint32_t ink = 0;
  for (uint32_t y = 432; y < 480; ++y) {
    SCOPED_TRACE(testing::Message() << "row " << y);
    for (uint32_t x = 0; x < 10; ++x) {
      ASSERT_EQ(grey(x, y), grey(x + 10, y));
      ASSERT_EQ(grey(639 - x, y), grey(629 - x, y));
      ink += grey(x, y) != 0;
    }
  }
  EXPECT_GT(ink, 0u);
  // The W's top bearing is 7 at size 10: band rows 0 to 2, and all below the
  // baseline at band row 10, stay clear.
  for (uint32_t y : {432u, 433u, 434u, 442u, 443u})
    for (uint32_t x = 0; x < 640; ++x) ASSERT_EQ(grey(x, y), 0) << x << "," << y;
}

// A copy of the committed font in which the glyph of `broken` has an
// outline that FreeType refuses to load.
std::string FontWithBrokenGlyph(const ScopedTempDir& dir, char broken) {
  std::string font = ReadFileBytes(CommittedFontPath());
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) || FT_New_Face(library, CommittedFontPath().c_str(), 0, &face)) return "";
  const FT_UInt glyph = FT_Get_Char_Index(face, FT_ULong(broken));
  FT_Done_Face(face);
  FT_Done_FreeType(library);

  auto u16 = [&](size_t at) { return uint32_t(uint8_t(font[at])) << 8 | uint8_t(font[at + 1]); };
  auto u32 = [&](size_t at) { return u16(at) << 16 | u16(at + 2); };
  size_t loca = 0, glyf = 0, head = 0;
  for (uint32_t t = 0, tables = u16(4); t < tables; ++t) {
    const size_t entry = 12 + 16 * size_t(t);
    const std::string tag = font.substr(entry, 4);
    if (tag == "loca") loca = u32(entry + 8);
    if (tag == "glyf") glyf = u32(entry + 8);
    if (tag == "head") head = u32(entry + 8);
  }
  if (!loca || !glyf || !head || !glyph) return "";
  const bool long_offsets = u16(head + 50) != 0;
  const size_t at = glyf + (long_offsets ? u32(loca + 4 * glyph) : 2 * u16(loca + 2 * glyph));
  // A contour count far beyond what the glyph's data holds.
  font[at] = 0x7F;
  font[at + 1] = char(0xFF);
  return dir.Write("subfont.ttf", font);
}

// The front's measure is the width that the drawing centres: the sum of the
// face's advances, each line's first glyph at (display width - measure) / 2,
// failing glyphs left out of both, nothing past the characters per line counted.
TEST_F(Drawing, MeasureLineIsTheWidthThatTheDrawingCentres) {
  struct Case {
    const char* name;
    bool broken_x;  // the font's "x" fails to load
    std::vector<std::string> lines;
  } cases[] = {
      {"three lines of their own widths", false, {"Where are you going?", "Ag", "Home, at last."}},
      {"wider than the display", false, {std::string(80, 'W')}},
      {"a glyph that fails", true, {"WxW  x", "Wx"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.broken_x) {
      OverlayClose(s_);  // Windows refuses to replace a font file that is open
      ASSERT_NE(FontWithBrokenGlyph(dir_, 'x'), "");
    }
    DrawRecorded(2560, 480, c.lines);
    size_t first = 0;  // the first glyph of each line among those drawn
    for (const std::string& line : c.lines) {
      SCOPED_TRACE(line);
      const int32_t measure = MeasureLine(s_, line.c_str());
      const std::vector<int32_t> advances = Advances(line);
      EXPECT_EQ(measure, std::accumulate(advances.begin(), advances.end(), 0));
      ASSERT_LT(first, g_drawn.size());
      EXPECT_EQ(g_drawn[first].pen_x, (640 - measure) / 2);
      for (unsigned char ch : line) first += !(c.broken_x && ch == 'x');
    }
    EXPECT_EQ(first, g_drawn.size());
  }
  const std::string longer(size_t(s_.layout.chars_per_line) + 5, 'W');
  EXPECT_EQ(MeasureLine(s_, longer.c_str()), MeasureLine(s_, longer.substr(0, s_.layout.chars_per_line).c_str()));
  OverlayClose(s_);
  EXPECT_EQ(MeasureLine(s_, "Ag"), 0) << "no face, no measure";
}

TEST_F(Drawing, GlyphThatFailsToLoadIsSkippedWithoutMovingX) {
  ASSERT_NE(FontWithBrokenGlyph(dir_, 'x'), "");
  // Lines 1 and 2 hold nothing but the broken glyph, so they draw nothing.
  DrawRecorded(2560, 480, {"WxW  x", "xx", "x"});
  const std::vector<Drawn> with_broken = g_drawn;
  ASSERT_NE(FT_Load_Char(s_.font.face, 'x', FT_LOAD_RENDER), 0) << "the broken glyph must fail to load";
  ASSERT_EQ(FT_Load_Char(s_.font.face, 'W', FT_LOAD_RENDER), 0);
  DrawRecorded(2560, 480, {"WW  ", "", ""});
  const std::vector<Drawn> without = g_drawn;
  ASSERT_EQ(with_broken.size(), without.size());
  for (size_t k = 0; k < without.size(); ++k) {
    SCOPED_TRACE(testing::Message() << "glyph " << k);
    EXPECT_EQ(with_broken[k].pen_x, without[k].pen_x);
    EXPECT_EQ(with_broken[k].baseline, without[k].baseline);
    EXPECT_EQ(with_broken[k].coverage, without[k].coverage);
  }
  // W is 10 pixels wide and a space 3 at 480 rows.
  ASSERT_EQ(without.size(), 4u);
  EXPECT_EQ(without[0].pen_x, (640 - 2 * 10 - 2 * 3) / 2);
  EXPECT_EQ(without[1].pen_x, without[0].pen_x + 10);
}

TEST_F(Drawing, AnEmptyLineEndsTheDrawing) {
  Open(nullptr);
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    size_t glyphs;
  } cases[] = {
      {"line 0 empty draws nothing", {"", "Second", "Third"}, 0},
      {"line 1 empty: only line 0", {"One", "", "Three"}, 3},
      {"line 2 empty: lines 0 and 1", {"One", "Two", ""}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawRecorded(2560, 480, c.lines);
    EXPECT_EQ(g_drawn.size(), c.glyphs);
    for (const Drawn& d : g_drawn) EXPECT_LE(d.baseline, 22);
  }
}

TEST_F(Drawing, TwentyFourBitDestinationGetsNoPixel) {
  Open("{1}{9}Twenty-four bits per pixel get no text\n");
  std::vector<uint8_t> destination(1920 * 480, 0x77);
  Copy(destination, 1920, 480, 1);
  ASSERT_EQ(s_.layout.bits_per_pixel, 24);
  EXPECT_EQ(s_.layout.writer, &WritePixelsNone);
  ASSERT_EQ(s_.active_cue, 1u);
  ASSERT_NE(s_.lines->lines[0][0], '\0');
  Copy(destination, 1920, 480, 2);
  EXPECT_EQ(std::count(destination.begin(), destination.end(), 0), std::ptrdiff_t(destination.size()))
      << "only the blanking wrote";
}

TEST_F(Drawing, Latin1BytesAreDrawnWithTheirGlyphs) {
  Open(nullptr);
  std::string line0, line1;
  for (int code = 128; code < 213; ++code) line0 += char(code);
  for (int code = 213; code < 256; ++code) line1 += char(code);
  ASSERT_NE(FT_Get_Char_Index(s_.font.face, 0xE9), 0u) << "the font has e acute";
  DrawRecorded(2560, 480, {line0, line1});
  ASSERT_EQ(g_drawn.size(), 128u);
  for (int code = 128; code < 256; ++code) {
    SCOPED_TRACE(testing::Message() << "code " << code);
    ASSERT_EQ(FT_Load_Char(s_.font.face, FT_ULong(code), FT_LOAD_RENDER), 0);
    const FT_Bitmap& expected = s_.font.slot->bitmap;
    const Drawn& d = g_drawn[size_t(code - 128)];
    EXPECT_EQ(d.width, expected.width);
    EXPECT_EQ(d.rows, expected.rows);
    std::vector<uint8_t> coverage;
    if (expected.buffer) coverage.assign(expected.buffer, expected.buffer + size_t(expected.width) * expected.rows);
    EXPECT_EQ(d.coverage, coverage);
  }
}

}  // namespace
