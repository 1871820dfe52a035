// The front on a state of the caller's own: attach, open, copy and close as
// a tool drives them, and the view it reads back at each step.
#include "overlay/overlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "overlay/src/overlay_state.h"
#include "overlay/src/platform.h"
#include "tests/support/test_support.h"

using namespace zamo::overlay;

namespace {

// Drives the overlay's public calls on a state that the tests hold themselves, and reads the
// results back through ViewOverlay or the state's fields. The path is attach, open, copies, close:
// attach sets the font path, open brings in font and cues, and a copy lays out if no layout is
// ready and picks the cue for the movie's current frame. That frame is a word inside the handle,
// so a plain array serves as a movie. Cue numbers start at 1; 0 means no active cue.
const uint32_t kPitch = 2560, kRows = 480;  // 640 pixels of 32 bits; 85 characters per line

// Nine characters and a space: eight fit in 85 characters, a ninth doesn't.
std::string Words(int count) {
  // The ninth letter changes with i, so up to 26 words all differ and a line broken in the wrong
  // place can't compare equal. Eight words take 8 * 9 + 7 = 79 characters; a ninth would make 89.
  std::string text;
  for (int i = 0; i < count; ++i) text += (i ? " " : "") + std::string("abcdefgh") + char('a' + i % 26);
  return text;
}

std::vector<std::string> LinesOf(const OverlayView& view) {
  std::vector<std::string> lines(view.lines, view.lines + view.line_count);
  // Slots past line_count must be null, so a line left over from an earlier cue shows up here.
  // EXPECT is used because the ASSERT macros return without a value, which a function with a
  // result can't do.
  for (uint32_t l = view.line_count; l < kLineCount; ++l) EXPECT_EQ(view.lines[l], nullptr) << "line " << l;
  return lines;
}

TEST(OverlayFront, ViewShowsTheActiveCueAndItsWrappedLinesAfterEachCopy) {
  ScopedTempDir dir(true);
  dir.CopyFont();
  dir.Write("m.bis", "{2}{4}Where are you going?\n{6}{9}" + Words(25) + "\n");
  const std::string movie = dir.Write("m.bik", "movie");

  OverlayState s = {};
  OverlayAttach(s);
  EXPECT_EQ(std::string(s.font.font_path),
            std::filesystem::current_path().string() + kPlatformPathSeparator + "subfont.ttf");
  OverlayOpen(s, movie.c_str());
  ASSERT_NE(s.font.face, nullptr);
  OverlayView view = ViewOverlay(s);
  EXPECT_EQ(view.cue, nullptr);
  EXPECT_EQ(view.layout->width, 0u) << "no layout before the first copy";

  // The second number of a cue is the frame it is gone by: {2}{4} shows on 2 and not on 4. The 25
  // words fill three lines of eight; substr starts at 79 + 1 = 80 and at 159 + 1 = 160, past the
  // space at each break. The 25th word is on no line, although cue->text still holds it.
  struct Step {
    uint32_t frame;
    uint32_t active;
    std::string text;
    std::vector<std::string> lines;
  } steps[] = {
      {1, 0, "", {}},
      {2, 1, "Where are you going?", {"Where are you going?"}},
      {4, 0, "", {}},
      {6, 2, Words(25), {Words(8), Words(16).substr(Words(8).size() + 1), Words(24).substr(Words(16).size() + 1)}},
      {9, 0, "", {}},
  };
  std::vector<uint8_t> destination(size_t(kPitch) * kRows);
  uint32_t handle[kMovieFrameWordIndex + 1] = {};
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << "frame " << step.frame);
    handle[kMovieFrameWordIndex] = step.frame;
    OverlayCopy(s, handle, destination.data(), kPitch, kRows);
    view = ViewOverlay(s);
    EXPECT_EQ(view.active_cue, step.active);
    if (step.active) {
      ASSERT_NE(view.cue, nullptr);
      // The view points into the loaded table itself, with active_cue as the index, so the cue is
      // good only as long as the table.
      EXPECT_EQ(view.cue, &s.cues->entries[step.active]);
      EXPECT_EQ(std::string(view.cue->text), step.text);
    } else {
      EXPECT_EQ(view.cue, nullptr);
    }
    EXPECT_EQ(LinesOf(view), step.lines);
    EXPECT_EQ(view.layout->width, 640u);
    EXPECT_EQ(view.layout->chars_per_line, 85u);
    EXPECT_EQ(view.layout->font_pixel_size, 10u);
  }

  OverlayClose(s);
  view = ViewOverlay(s);
  EXPECT_EQ(view.cue, nullptr);
  EXPECT_EQ(view.line_count, 0u);
  EXPECT_EQ(view.layout->width, 0u);
}

// A copy whose destination gives no width or no height leaves the layout not
// ready, and the next copy lays out again: the first that fits gets the cue.
TEST(OverlayFront, LayoutIsReadyFromTheFirstCopyThatFits) {
  ScopedTempDir dir(true);
  dir.CopyFont();
  dir.Write("m.bis", "{1}{9}Where are you going?\n");
  const std::string movie = dir.Write("m.bik", "movie");
  OverlayState s = {};
  OverlayAttach(s);
  OverlayOpen(s, movie.c_str());
  uint32_t handle[kMovieFrameWordIndex + 1] = {};
  handle[kMovieFrameWordIndex] = 1;
  struct Copy {
    const char* name;
    uint32_t pitch, rows;
    bool ready;
    uint32_t width;  // pixels
  } copies[] = {
      {"no bytes per pixel divides the pitch", 7, kRows, false, 0},
      {"no rows", kPitch, 0, false, 640},
      {"fits", kPitch, kRows, true, 640},
  };
  for (const Copy& c : copies) {
    SCOPED_TRACE(c.name);
    // The extra byte keeps data() a real pointer when rows is 0, so that case tests the geometry
    // and not a null destination.
    std::vector<uint8_t> destination(size_t(c.pitch) * c.rows + 1);
    OverlayCopy(s, handle, destination.data(), c.pitch, c.rows);
    const OverlayView view = ViewOverlay(s);
    EXPECT_EQ(view.layout->ready, c.ready);
    EXPECT_EQ(view.layout->width, c.width);
  }
  // The frame stays 1 throughout, inside {1}{9}, so the two copies that couldn't lay out must not
  // have used the cue up.
  const OverlayView view = ViewOverlay(s);
  EXPECT_EQ(view.active_cue, 1u);
  EXPECT_EQ(LinesOf(view), std::vector<std::string>{"Where are you going?"});
  OverlayOpen(s, movie.c_str());
  EXPECT_FALSE(ViewOverlay(s).layout->ready) << "a new movie lays out for its own destination";
  OverlayClose(s);
}

// The calls a tool makes instead of reading or writing the state's fields,
// each checked against the field it stands for.
TEST(OverlayFront, ToolCallsGiveAndSetWhatTheStateHolds) {
  ScopedTempDir dir(true);
  const std::string cues = dir.Write("m.bis", "{2}{4}Where are you going?\n{6}{9}Home.\n");
  OverlayState* s = OverlayCreate();
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(OverlayFontPath(*s), "") << "all zero, as the record at load";
  EXPECT_EQ(OverlayCues(*s), nullptr);

  // The buffer needs a byte for the terminator: at 512 bytes the longest path is 511 characters,
  // and one more is refused whole rather than cut.
  const std::string longest(kFontPathBytes - 1, 'f');
  EXPECT_TRUE(OverlaySetFontPath(*s, longest.c_str()));
  EXPECT_EQ(std::string(s->font.font_path), longest);
  EXPECT_FALSE(OverlaySetFontPath(*s, (longest + "f").c_str())) << "512 characters don't fit";
  EXPECT_FALSE(OverlaySetFontPath(*s, nullptr));
  EXPECT_EQ(std::string(OverlayFontPath(*s)), longest) << "a refused path leaves the one before";

  // The opener is the one the open calls, with the path; its failure is no face.
  static std::string opened;
  // The lambda captures nothing, so that it converts to a plain function pointer; that is why
  // opened is static. With a null movie the open still tries the font, so the opener can be tested
  // without a movie file.
  OverlaySetFaceOpener(
      *s,
      [](void*, FT_Library, const char* path, FT_Face*) -> FT_Error {
        opened = path;
        return FT_Err_Cannot_Open_Resource;
      },
      nullptr);
  ASSERT_TRUE(OverlaySetFontPath(*s, CommittedFontPath().c_str()));
  OverlayOpen(*s, nullptr);
  EXPECT_EQ(opened, CommittedFontPath());
  EXPECT_EQ(OverlayFontFace(*s), nullptr);
  OverlaySetFaceOpener(*s, nullptr, nullptr);
  OverlayOpen(*s, nullptr);
  ASSERT_NE(OverlayFontFace(*s), nullptr);
  EXPECT_EQ(OverlayFontFace(*s), s->font.face);

  const CueTable* table = OverlayLoadCues(*s, cues.c_str(), &kStdioCueFileIo);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table, s->cues);
  EXPECT_EQ(OverlayCues(*s), table);
  EXPECT_EQ(table->count, 2u);
  EXPECT_EQ(OverlayLoadCues(*s, (cues + "-none").c_str(), &kStdioCueFileIo), nullptr) << "no file, no table";
  table = OverlayLoadCues(*s, cues.c_str(), &kStdioCueFileIo);
  std::vector<uint8_t> destination(size_t(kPitch) * kRows);
  uint32_t handle[kMovieFrameWordIndex + 1] = {};
  handle[kMovieFrameWordIndex] = 2;
  OverlayCopy(*s, handle, destination.data(), kPitch, kRows);
  ASSERT_EQ(ViewOverlay(*s).active_cue, 1u);
  // Taking moves ownership to the caller: the state forgets the table and its active cue, a second
  // take gives null, and the test frees the table itself.
  CueTable* taken = OverlayTakeCues(*s);
  EXPECT_EQ(taken, table);
  EXPECT_EQ(OverlayCues(*s), nullptr);
  EXPECT_EQ(ViewOverlay(*s).active_cue, 0u) << "no table, no active cue";
  EXPECT_EQ(OverlayTakeCues(*s), nullptr);
  FreeCueTable(taken);
  OverlayDestroy(s);
  OverlayDestroy(nullptr);
}

// The layout of a geometry on its own, and laid out anew on a state, are the
// numbers the first copy after an open makes.
TEST(OverlayFront, LayoutCallsGiveTheFirstCopysNumbers) {
  const struct {
    uint32_t pitch, rows;
  } geometries[] = {{kPitch, kRows}, {1280, kRows}, {4096, 768}, {7, kRows}, {kPitch, 0}, {4 * 300, 333}};
  for (const auto& g : geometries) {
    SCOPED_TRACE(testing::Message() << "pitch " << g.pitch << ", rows " << g.rows);
    OverlayState copied = {};
    std::vector<uint8_t> destination(size_t(g.pitch) * g.rows + 1, 0x5A);
    OverlayCopy(copied, nullptr, destination.data(), g.pitch, g.rows);
    const OverlayLayout expected = copied.layout;

    OverlayState* s = OverlayCreate();
    ASSERT_NE(s, nullptr);
    // The copy above had the same buffer as its destination, so it is filled again before the
    // relayout; otherwise zeros from the copy could be counted as blanked.
    std::fill(destination.begin(), destination.end(), 0x5A);
    OverlayRelayout(*s, destination.data(), g.pitch, g.rows);
    const OverlayLayout alone = OverlayLayoutFor(g.pitch, g.rows);
    EXPECT_EQ(alone.destination, nullptr);
    EXPECT_EQ(alone.band_pointer, nullptr);
    const OverlayLayout& anew = *ViewOverlay(*s).layout;
    for (const OverlayLayout* layout : {&alone, &anew}) {
      EXPECT_EQ(layout->ready, expected.ready);
      EXPECT_EQ(layout->width, expected.width);
      EXPECT_EQ(layout->height, expected.height);
      EXPECT_EQ(layout->bits_per_pixel, expected.bits_per_pixel);
      EXPECT_EQ(layout->display_width, expected.display_width);
      EXPECT_EQ(layout->font_pixel_size, expected.font_pixel_size);
      EXPECT_EQ(layout->line_gap, expected.line_gap);
      EXPECT_EQ(layout->chars_per_line, expected.chars_per_line);
      EXPECT_EQ(layout->band_offset, expected.band_offset);
      EXPECT_EQ(layout->band_extent, expected.band_extent);
      EXPECT_EQ(layout->writer, expected.writer);
    }
    // For pitch 2560 and 480 rows this is 480 * 640 * 4 = 1228800, all but the extra byte at the
    // end of the buffer. Pitch 7 gives width 0, so there no byte may turn to 0.
    const size_t blanked = size_t(expected.height) * expected.width * expected.bytes_per_pixel;
    EXPECT_EQ(size_t(std::count(destination.begin(), destination.end(), 0)), blanked) << "the rows laid out, blanked";
    OverlayDestroy(s);
    OverlayClose(copied);
  }
}

}  // namespace
