// The lifecycle through the exports, against the stand-in video library:
// open, the frame hook's cue schedule, close, and that every result of the
// video library passes through unchanged.
#include "overlay/src/lifecycle.h"

#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "overlay/src/exports.h"
#include "overlay/src/layout.h"
#include "overlay/src/platform.h"
#include "overlay/src/video_library.h"
#include "tests/standin/standin.h"
#include "tests/support/screen_cases.h"
#include "tests/support/test_support.h"

using namespace zamo::overlay;

namespace {

// 2560 bytes a row are 640 pixels of 4 bytes, so a whole destination is 2560 x 480 = 1228800
// bytes.
const uint32_t kPitch480 = 2560, kRows480 = 480;
// From row 432 to the last row are 48 rows, 122880 bytes. A band of three line heights takes 92160
// of them, so 12 rows stay free under it.
const uint32_t kBandOffset480 = 1105920;  // bytes: row 432
const uint32_t kLineBytes480 = 30720;     // bytes of one 12-row line height
// Differs from the zero that a clear writes and from the 0xAB that tests put into a fresh
// destination, so a byte tells what wrote it last.
const uint8_t kMarker = 0x55;

VideoWord Word(const void* p) { return reinterpret_cast<VideoWord>(p); }

// Each test works in its own directory, from a library state as at load.
class Lifecycle : public testing::Test {
 protected:
  // dir_ is built before this body runs, because the attach at the end takes the font path from
  // the current directory. The overlay state is shared by all tests of the process, so it is reset
  // before the attach fills it.
  Lifecycle() : dir_(true) {
    StandinReset();
    // The picture covers rows 0 to 199, which leaves the rows from 200 down, the band among them,
    // to the overlay alone.
    StandinSetMovieSize(320, 200);
    ResetExportedOverlay();
    OverlayProcessAttach();
  }
  ~Lifecycle() override { ResetExportedOverlay(); }

  // A movie file for the stand-in and, unless null, its subtitle file.
  std::string Movie(const char* name, const char* subtitles) {
    std::string movie = dir_.Write(name, "movie");
    if (subtitles) {
      // The same rule as in MakeSubtitlePath: intro.bik gives intro.bis. Write wants a name inside
      // the directory, so the path in front is cut off again.
      std::string sub = movie;
      sub.back() = 's';
      dir_.Write(std::filesystem::path(sub).filename().string(), subtitles);
    }
    return movie;
  }

  VideoWord Copy(VideoWord movie, std::vector<uint8_t>& dest, uint32_t frame, uint32_t pitch = kPitch480,
                 uint32_t rows = kRows480) {
    // A zero handle has no movie whose frame could be set; the copy is still made, to see how the
    // overlay takes it.
    if (movie) StandinSetFrame(reinterpret_cast<MovieHandle>(movie), frame);
    return ZamoCopyToBuffer(movie, Word(dest.data()), pitch, rows, 0, 0, 4);
  }

  ScopedTempDir dir_;
};

// The third cue starts at 170, while the second shows from 150 to 200, so its turn is missed. The
// fourth ends on the frame it starts on and shows for that one frame.
const char kFourCues[] =
    "{100}{150}One line\n"
    "{150}{200}Two lines of text here, as the wrapper breaks a text of more than eighty-five characters into two\n"
    "{170}{180}Never shown\n"
    "{300}{300}Short\n";

// Zeroed bytes of the band after a call that started with the band full of markers.
uint32_t ClearedBandBytes(const std::vector<uint8_t>& dest) {
  // Measures the run of zeros at the start of the band. After a one-line clear it stops at 30720,
  // and the rest of the destination must still be markers. Drawn pixels would break the run, so
  // this works only while no font is loaded.
  uint32_t cleared = 0;
  while (kBandOffset480 + cleared < dest.size() && dest[kBandOffset480 + cleared] == 0) ++cleared;
  // UINT32_MAX is no size a step expects, so a stray write fails the comparison in the caller
  // instead of passing as a shorter clear.
  for (size_t i = kBandOffset480 + cleared; i < dest.size(); ++i)
    if (dest[i] != kMarker) return UINT32_MAX;  // a clear that is not one run from the band's start
  return cleared;
}

TEST_F(Lifecycle, FourCueSequenceAt480Rows) {
  // No font: nothing is drawn, so the band shows exactly what was cleared.
  std::string movie_path = Movie("intro.bik", kFourCues);
  VideoWord movie = ZamoOpen(Word(movie_path.c_str()), 0);
  ASSERT_NE(movie, 0u);
  ASSERT_NE(ExportedOverlay().cues, nullptr);
  ASSERT_EQ(ExportedOverlay().cues->count, 4u);

  struct Step {
    uint32_t first_frame, last_frame;
    uint32_t active_after, band_extent_after, cleared_bytes;
  };
  const Step steps[] = {
      {1, 1, 0, 92160, 0},
      {2, 99, 0, 92160, 0},
      {100, 100, 1, kLineBytes480, 92160},
      {101, 149, 1, kLineBytes480, 0},
      {150, 150, 2, 2 * kLineBytes480, kLineBytes480},
      {170, 170, 2, 2 * kLineBytes480, 0},
      {200, 200, 0, 2 * kLineBytes480, 2 * kLineBytes480},  // cue 2 ends: its region is cleared
      {201, 299, 0, 2 * kLineBytes480, 0},
      {300, 300, 4, kLineBytes480, 2 * kLineBytes480},
      {301, 301, 0, kLineBytes480, kLineBytes480},
      {302, 310, 0, kLineBytes480, 0},
  };
  std::vector<uint8_t> dest(kPitch480 * kRows480, 0xAB);
  for (const Step& step : steps) {
    for (uint32_t frame = step.first_frame; frame <= step.last_frame; ++frame) {
      SCOPED_TRACE(testing::Message() << "frame " << frame);
      if (frame > 1) std::fill(dest.begin() + kBandOffset480, dest.end(), kMarker);
      Copy(movie, dest, frame);
      if (frame == 1) {
        EXPECT_EQ(std::count(dest.begin() + 320 * 4 * 0 + 200 * kPitch480, dest.end(), 0),
                  std::ptrdiff_t(dest.size() - 200 * kPitch480))
            << "the first copy blanks the destination outside the movie's rectangle";
      } else {
        EXPECT_EQ(ClearedBandBytes(dest), step.cleared_bytes);
      }
      EXPECT_EQ(ExportedOverlay().active_cue, step.active_after);
      EXPECT_EQ(ExportedOverlay().layout.band_extent, step.band_extent_after);
    }
  }
  const VideoWord closed = ZamoClose(movie);
  EXPECT_EQ(closed, StandinCallAt(StandinCallCount() - 1)->result);
}

// Frame sequences and the active cue after each.
struct ScheduleCase {
  const char* name;
  const char* subtitles;
  // Runs parallel to the list below it: active[i] is the cue expected after frames[i], so both
  // need the same length.
  std::vector<uint32_t> frames;
  std::vector<uint32_t> active;
};

TEST_F(Lifecycle, ScheduleFollowsStartAndEndFramesOnly) {
  // Two rows show the rules best. The end frame is compared without a sign: -1 counts as
  // 4294967295, still above frame 4000000000, so the cue stays. A start needs its exact frame and
  // no cue showing: B at 20 finds A active until 30, and when A ends there, B's start has gone by.
  // When A ends at 20 itself, B can start in the same copy.
  const ScheduleCase cases[] = {
      {"paused movie stays and wraps once", "{10}{20}Paused\n", {10, 10, 10, 19, 20}, {1, 1, 1, 1, 0}},
      {"backward frame keeps the cue while its end is above", "{10}{20}Back\n", {10, 5, 0, 20}, {1, 1, 1, 0}},
      {"negative end frame never ends", "{10}{-1}Forever\n", {10, 11, 4000000000u}, {1, 1, 1}},
      {"skipped start frame is never shown", "{10}{20}Missed\n", {9, 11, 15}, {0, 0, 0}},
      {"end not above start lasts one frame", "{10}{10}Blink\n", {10, 10, 11}, {1, 1, 0}},
      {"start while another shows is passed over", "{10}{30}A\n{20}{40}B\n", {10, 20, 30, 31}, {1, 1, 0, 0}},
      {"same start frame: only the first", "{10}{30}A\n{10}{40}B\n", {10, 30}, {1, 0}},
      {"next cue on the end frame replaces it", "{10}{20}A\n{20}{30}B\n", {10, 20, 29, 30}, {1, 2, 2, 0}},
  };
  for (const ScheduleCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case overwrites the same movie and subtitle file, and the open that follows starts
    // again with no active cue and a new layout.
    std::string movie_path = Movie("movie.bik", c.subtitles);
    VideoWord movie = ZamoOpen(Word(movie_path.c_str()), 0);
    std::vector<uint8_t> dest(kPitch480 * kRows480);
    for (size_t i = 0; i < c.frames.size(); ++i) {
      Copy(movie, dest, c.frames[i]);
      EXPECT_EQ(ExportedOverlay().active_cue, c.active[i]) << "after frame " << c.frames[i];
    }
    ZamoClose(movie);
  }
}

TEST_F(Lifecycle, AlternatingDestinationsClearOnlyTheCurrentOne) {
  std::string movie_path = Movie("movie.bik", "{3}{5}First\n{5}{9}Second\n");
  VideoWord movie = ZamoOpen(Word(movie_path.c_str()), 0);
  std::vector<uint8_t> a(kPitch480 * kRows480), b(kPitch480 * kRows480);
  Copy(movie, a, 1);  // the layout and its one blanking belong to a
  std::fill(b.begin(), b.end(), kMarker);
  // No cue starts on frame 2, so this copy has no reason to write below the picture, yet the band
  // pointer must already have moved from a to b.
  Copy(movie, b, 2);
  EXPECT_EQ(ExportedOverlay().layout.band_pointer, b.data() + kBandOffset480);
  // Below the stand-in's 200-row movie rectangle only the overlay could write.
  const size_t below_movie = 200 * kPitch480;
  EXPECT_EQ(std::count(b.begin() + below_movie, b.end(), kMarker), std::ptrdiff_t(b.size() - below_movie))
      << "b is never blanked";
  // The blanking left zeros in a's band; markers make a late clear through an old pointer visible.
  std::fill(a.begin() + kBandOffset480, a.end(), kMarker);
  Copy(movie, b, 3);  // First starts in b: b's band is cleared, a's is not
  EXPECT_EQ(std::count(a.begin() + kBandOffset480, a.end(), kMarker), std::ptrdiff_t(a.size() - kBandOffset480));
  // No font is loaded, so a zero here comes from the clear and can't be covered by a drawn pixel.
  EXPECT_EQ(b[kBandOffset480], 0);
  EXPECT_EQ(ExportedOverlay().active_cue, 1u);
  ZamoClose(movie);
}

TEST_F(Lifecycle, FailedOpenStillLoadsTheSubtitleFile) {
  std::string movie_path = dir_.File("absent.bik");
  dir_.Write("absent.bis", "{1}{2}Shown without a movie\n");
  EXPECT_EQ(ZamoOpen(Word(movie_path.c_str()), 7), 0u);
  ASSERT_NE(ExportedOverlay().cues, nullptr);
  EXPECT_EQ(ExportedOverlay().cues->count, 1u);
  // The cue is due on frame 1, but cues start in the copy call, and none was made yet.
  EXPECT_EQ(ExportedOverlay().active_cue, 0u);
  // The constructor emptied the record, so entry 0 is the open itself. The path and the 7 must
  // arrive as they were passed.
  const StandinCall* open = StandinCallAt(0);
  EXPECT_STREQ(open->name, "Open");
  EXPECT_EQ(open->args[0], Word(movie_path.c_str()));
  EXPECT_EQ(open->args[1], 7u);
}

TEST_F(Lifecycle, NoSubtitleFileStillBlanksOnceAndForwards) {
  std::string movie_path = Movie("plain.bik", nullptr);
  VideoWord movie = ZamoOpen(Word(movie_path.c_str()), 0);
  EXPECT_EQ(ExportedOverlay().cues, nullptr);
  std::vector<uint8_t> dest(kPitch480 * kRows480, 0xAB);
  Copy(movie, dest, 1);
  // The last byte is in row 479, far below the picture, so just the blanking can have turned its
  // 0xAB to zero.
  EXPECT_EQ(dest.back(), 0);
  std::fill(dest.begin(), dest.end(), kMarker);
  VideoWord result = Copy(movie, dest, 2);
  EXPECT_EQ(result, StandinCallAt(StandinCallCount() - 1)->result);
  EXPECT_EQ(dest.back(), kMarker) << "blanked only at the first copy";
  ZamoClose(movie);
}

TEST(SubtitlePath, LastCharacterBecomesS) {
  struct Row {
    std::string movie, subtitles;
  };
  // A path is cut to 1023 characters first and its last remaining character replaced after that:
  // 5000 characters become 1022 and an s. An empty path has no character to replace and stays
  // empty. The s is lower case even after capitals, and a name that already ends in s maps to
  // itself.
  const Row rows[] = {
      {"intro.bik", "intro.bis"},
      {"INTRO.BIK", "INTRO.BIs"},
      {"movies/end.bis", "movies/end.bis"},
      {"x", "s"},
      {"", ""},
      {std::string(1023, 'a'), std::string(1022, 'a') + "s"},
      {std::string(1024, 'a'), std::string(1022, 'a') + "s"},
      {std::string(5000, 'b'), std::string(1022, 'b') + "s"},
  };
  for (const Row& row : rows) {
    // A short piece is enough to tell the rows apart and keeps a failure from printing thousands
    // of characters.
    SCOPED_TRACE(row.movie.substr(0, 20));
    char out[kSubtitlePathBytes];
    MakeSubtitlePath(row.movie.c_str(), out);
    EXPECT_EQ(std::string(out), row.subtitles);
  }
}

TEST_F(Lifecycle, FontPathIsTheDirectoryAtLoad) {
  std::string expected = std::filesystem::current_path().string() + kPlatformPathSeparator + "subfont.ttf";
  EXPECT_EQ(std::string(ExportedOverlay().font.font_path), expected);
  // A later change of directory doesn't move it.
  std::filesystem::current_path("/");
  EXPECT_EQ(std::string(ExportedOverlay().font.font_path), expected);
  // The current directory belongs to the whole process, so it is set back before the fixture is
  // torn down.
  std::filesystem::current_path(dir_.path());
}

TEST_F(Lifecycle, DirectoryTooLongForTheFontPathGivesNoFont) {
  // 3 x 170 characters of directory: "/" and "subfont.ttf" no longer fit in 511.
  std::string deep = dir_.path();
  // Split over three levels, because common file systems limit one name to 255 bytes. The three
  // add 3 x 171 = 513 characters, more than the path can hold by themselves.
  for (int i = 0; i < 3; ++i) deep += "/" + std::string(170, 'd');
  std::filesystem::create_directories(deep);
  dir_.CopyFont();
  // A good font lies in both directories, so a missing face can come only from the path that
  // didn't fit.
  std::filesystem::copy_file(CommittedFontPath(), deep + "/subfont.ttf");
  std::filesystem::current_path(deep);
  // The constructor's attach had stored a path that fits. This second one has to replace it with
  // an empty path rather than keep it or store a cut one.
  OverlayProcessAttach();
  EXPECT_EQ(ExportedOverlay().font.font_path[0], '\0');
  std::string movie_path = Movie("m.bik", "{1}{9}Text\n");
  VideoWord movie = ZamoOpen(Word(movie_path.c_str()), 0);
  EXPECT_EQ(ExportedOverlay().font.face, nullptr);
  std::vector<uint8_t> dest(kPitch480 * kRows480, 0xAB);
  Copy(movie, dest, 1);
  // The schedule runs without a font: the cue becomes active although nothing of it can be drawn.
  EXPECT_EQ(ExportedOverlay().active_cue, 1u);
  EXPECT_EQ(std::count(dest.begin() + kBandOffset480, dest.end(), 0), std::ptrdiff_t(dest.size() - kBandOffset480))
      << "nothing drawn without a font";
  ZamoClose(movie);
  // Leaves the deep directory before dir_ and all below it goes away.
  std::filesystem::current_path(dir_.path());
}

TEST_F(Lifecycle, FontIsOpenedAtOpenAndReleasedAtClose) {
  dir_.CopyFont();
  OverlayProcessAttach();
  std::string movie_path = Movie("m.bik", "{1}{9}Text\n");
  VideoWord movie = ZamoOpen(Word(movie_path.c_str()), 0);
  ASSERT_NE(ExportedOverlay().font.face, nullptr);
  // The slot is a pointer into the face, so it must change together with the face or it would
  // dangle.
  EXPECT_EQ(ExportedOverlay().font.slot, ExportedOverlay().font.face->glyph);
  // A second open without a close replaces the font objects.
  VideoWord again = ZamoOpen(Word(movie_path.c_str()), 0);
  ASSERT_NE(ExportedOverlay().font.face, nullptr);
  ZamoClose(again);
  // The close leaves null in the pointers checked here, so a later copy or a second close finds
  // nothing to use or free twice.
  EXPECT_EQ(ExportedOverlay().font.face, nullptr);
  EXPECT_EQ(ExportedOverlay().font.library, nullptr);
  EXPECT_EQ(ExportedOverlay().lines, nullptr);
  EXPECT_EQ(ExportedOverlay().cues, nullptr);
  EXPECT_EQ(ExportedOverlay().layout.writer, nullptr);
  // A copy after the close lays out without a font and forwards.
  std::vector<uint8_t> dest(kPitch480 * kRows480, 0xAB);
  VideoWord result = ZamoCopyToBuffer(movie, Word(dest.data()), kPitch480, kRows480, 0, 0, 4);
  EXPECT_EQ(result, StandinCallAt(StandinCallCount() - 1)->result);
  // The close had taken the layout down, so this copy made a new one without an open in between.
  EXPECT_TRUE(ExportedOverlay().layout.ready);
  // A close without an open is safe and forwards.
  const VideoWord closed = ZamoClose(movie);
  EXPECT_EQ(closed, StandinCallAt(StandinCallCount() - 1)->result);
  const VideoWord closed_without_movie = ZamoClose(0);
  EXPECT_EQ(closed_without_movie, StandinCallAt(StandinCallCount() - 1)->result);
}

TEST_F(Lifecycle, FontThatIsNotAFontDrawsNothing) {
  // The path was stored at the attach, but the file is read at the open, so writing it now is
  // early enough. FreeType refuses it, which must end like a missing font.
  dir_.Write("subfont.ttf", "not a font at all");
  std::string movie_path = Movie("m.bik", "{1}{9}Text\n");
  VideoWord movie = ZamoOpen(Word(movie_path.c_str()), 0);
  EXPECT_EQ(ExportedOverlay().font.face, nullptr);
  std::vector<uint8_t> dest(kPitch480 * kRows480, 0xAB);
  Copy(movie, dest, 1);
  EXPECT_EQ(ExportedOverlay().active_cue, 1u);
  EXPECT_EQ(std::count(dest.begin() + kBandOffset480, dest.end(), 0), std::ptrdiff_t(dest.size() - kBandOffset480));
  ZamoClose(movie);
}

TEST_F(Lifecycle, NullInputsForwardAndTouchNothing) {
  // A null movie path reads as an empty one: no subtitle file is looked for.
  VideoWord movie = ZamoOpen(0, 3);
  EXPECT_EQ(movie, 0u);
  EXPECT_EQ(ExportedOverlay().cues, nullptr);
  std::string movie_path = Movie("m.bik", "{1}{9}Text\n");
  movie = ZamoOpen(Word(movie_path.c_str()), 0);
  // A null destination: nothing is laid out; the call is forwarded.
  VideoWord result = ZamoCopyToBuffer(movie, 0, kPitch480, kRows480, 0, 0, 4);
  EXPECT_EQ(result, StandinCallAt(StandinCallCount() - 1)->result);
  // Staying not ready matters: the next copy with a real destination still gets its layout and its
  // blanking.
  EXPECT_FALSE(ExportedOverlay().layout.ready);
  // A null handle: the layout is made, the schedule stays where it is.
  std::vector<uint8_t> dest(kPitch480 * kRows480, 0xAB);
  result = ZamoCopyToBuffer(0, Word(dest.data()), kPitch480, kRows480, 0, 0, 4);
  EXPECT_EQ(result, StandinCallAt(StandinCallCount() - 1)->result);
  EXPECT_TRUE(ExportedOverlay().layout.ready);
  // The frame number is read through the handle. Without one the cue due on frame 1 can't start.
  EXPECT_EQ(ExportedOverlay().active_cue, 0u);
  ZamoClose(movie);
}

TEST_F(Lifecycle, CloseWritesNothingIntoTheDestination) {
  dir_.CopyFont();
  OverlayProcessAttach();
  std::string movie_path = Movie("m.bik", "{1}{9}Text\n");
  VideoWord movie = ZamoOpen(Word(movie_path.c_str()), 0);
  std::vector<uint8_t> dest(kPitch480 * kRows480);
  Copy(movie, dest, 1);
  // Taken after a copy that had a font and an active cue, so there is text in the band that a
  // clear at the close would destroy.
  std::vector<uint8_t> before = dest;
  ZamoClose(movie);
  EXPECT_TRUE(before == dest);
}

TEST_F(Lifecycle, DestinationSmallerThanTheLayoutIsNeverOverrun) {
  // The layout is made for 480 rows; later copies bring fewer rows and a
  // narrower pitch. Band clearing (and drawing) must stay inside each.
  dir_.CopyFont();
  OverlayProcessAttach();
  std::string movie_path = Movie("m.bik", "{2}{3}First cue\n{3}{4}Second cue, here\n{4}{5}Third\n");
  VideoWord movie = ZamoOpen(Word(movie_path.c_str()), 0);
  std::vector<uint8_t> full(kPitch480 * kRows480);
  Copy(movie, full, 1);
  // 65536 marker bytes behind the rows the copy is told about; a write just past the end changes
  // one of them.
  const uint32_t guard = 1 << 16;
  struct Smaller {
    uint32_t pitch, rows;
  };
  // The layout puts the band at byte 1105920. With 440 rows only 8 rows of it (20480 bytes) are
  // left, less than one line height. A pitch of 1280 gives 614400 bytes and 10 rows give 25600, so
  // both end before that offset.
  const Smaller smaller[] = {{kPitch480, 440}, {1280, 480}, {kPitch480, 10}};
  // Frames 2, 3 and 4 each start a cue, so every one of the three copies has a band to clear and
  // text to draw.
  uint32_t frame = 2;
  for (const Smaller& d : smaller) {
    SCOPED_TRACE(testing::Message() << d.pitch << " x " << d.rows);
    std::vector<uint8_t> dest(size_t(d.pitch) * d.rows + guard, kMarker);
    Copy(movie, dest, frame++, d.pitch, d.rows);
    EXPECT_EQ(std::count(dest.end() - guard, dest.end(), kMarker), std::ptrdiff_t(guard));
  }
  ZamoClose(movie);
}

// Distinctive words for each forwarded function, and what the stand-in returns for them.
TEST_F(Lifecycle, EveryForwarderReturnsWhatTheVideoLibraryReturned) {
// VIDEO_ARGS_n stands for the first n of the words a1 to a7, used both for the call and for the
// list it is compared with. The casts to void keep functions with fewer words from warning about
// unused variables. The reset before each call makes entry 0 the call under test, and the count of
// 1 shows that it was forwarded once.
#define CHECK_FORWARD(fn, n) \
  { \
    SCOPED_TRACE(#fn); \
    StandinReset(); \
    VideoWord a1 = 0xA1000000u + n, a2 = 0xB2000000u, a3 = 0xC3000000u, a4 = 0xD4000000u, a5 = 0xE5000000u, \
              a6 = 0xF6000000u, a7 = 0x07000000u; \
    (void)a1, (void)a2, (void)a3, (void)a4, (void)a5, (void)a6, (void)a7; \
    VideoWord result = Zamo##fn(VIDEO_ARGS_##n); \
    ASSERT_EQ(StandinCallCount(), 1u); \
    const StandinCall* call = StandinCallAt(0); \
    EXPECT_STREQ(call->name, #fn); \
    EXPECT_EQ(call->words, uint32_t(n)); \
    const VideoWord sent[kStandinMaxArgs + 1] = {VIDEO_ARGS_##n}; \
    for (int i = 0; i < n; ++i) EXPECT_EQ(call->args[i], sent[i]) << "word " << i; \
    EXPECT_EQ(result, call->result); \
    EXPECT_EQ(result, StandinExpectedResult(#fn, n, sent)); \
  }
  // The list expands the check once per forwarded function, so a function added to the list is
  // tested without a change here.
  VIDEO_LIBRARY_FORWARDED(CHECK_FORWARD)
#undef CHECK_FORWARD
  // Forwarding touched nothing of the overlay's own.
  EXPECT_EQ(ExportedOverlay().cues, nullptr);
  EXPECT_EQ(ExportedOverlay().lines, nullptr);
  EXPECT_FALSE(ExportedOverlay().layout.ready);
}

// A destination that shows `text` alone: a state of its own opens a movie
// whose one cue starts on frame 1 and copies that frame onto zeros.
std::vector<uint8_t> ShownAlone(const ScopedTempDir& dir, const std::string& text, uint32_t pitch, uint32_t rows) {
  dir.Write("alone.bis", "{1}{2}" + text + "\n");
  OverlayState* s = OverlayCreate();
  OverlaySetFontPath(*s, dir.File("subfont.ttf").c_str());
  OverlayOpen(*s, dir.File("alone.bik").c_str());
  uint32_t handle_words[kMovieFrameWordIndex + 1] = {};
  handle_words[kMovieFrameWordIndex] = 1;
  std::vector<uint8_t> shown(size_t(pitch) * rows);
  OverlayCopy(*s, handle_words, shown.data(), pitch, rows);
  OverlayDestroy(s);
  return shown;
}

// Whether any byte outside the rows from the band's first row through its
// band extent is not 0.
bool InkOutsideBandExtent(const std::vector<uint8_t>& shown, uint32_t pitch, uint32_t rows, uint32_t band_extent) {
  const size_t band = size_t(rows * 9 / 10) * pitch;
  for (size_t i = 0; i < shown.size(); ++i)
    if (shown[i] && (i < band || i >= band + band_extent)) return true;
  return false;
}

TEST_F(Lifecycle, ScreenShowsTheActiveCueAloneAfterEveryCopy) {
  dir_.CopyFont();
  OverlayProcessAttach();
  StandinSetMovieSize(0, 0);  // the video library paints nothing: every byte is the overlay's
  for (const ScreenCase& c : ScreenCases()) {
    SCOPED_TRACE(c.name);
    std::string movie_path = Movie("movie.bik", c.subtitles);
    VideoWord movie = ZamoOpen(Word(movie_path.c_str()), 0);
    ASSERT_NE(ExportedOverlay().font.face, nullptr);
    std::vector<std::vector<uint8_t>> buffers(c.buffers, std::vector<uint8_t>(size_t(c.pitch) * c.rows));
    std::fill(buffers[0].begin(), buffers[0].end(), 0xAB);  // blanked by the first copy
    std::vector<std::vector<uint8_t>> shown_before(c.buffers);
    bool ink_outside = false;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const ScreenStep& step = c.steps[i];
      SCOPED_TRACE(testing::Message() << "frame " << step.frame << " into buffer " << i % c.buffers);
      std::vector<uint8_t>& dest = buffers[i % c.buffers];
      Copy(movie, dest, step.frame, c.pitch, c.rows);
      std::vector<uint8_t> expected;
      if (step.shows == kAsBefore) {
        expected = shown_before[i % c.buffers];
      } else if (step.shows == kBlank) {
        expected.assign(dest.size(), 0);
      } else {
        expected = ShownAlone(dir_, CueText(c.subtitles, step.shows), c.pitch, c.rows);
        ink_outside =
            ink_outside || InkOutsideBandExtent(expected, c.pitch, c.rows, ExportedOverlay().layout.band_extent);
      }
      EXPECT_EQ(DescribeByteDifference(dest, expected, c.pitch), "");
      shown_before[i % c.buffers] = dest;
    }
    EXPECT_EQ(ink_outside, c.ink_outside_band_extent) << "the fixture reaches outside the band extent";
    ZamoClose(movie);
  }
}

TEST_F(Lifecycle, TwentyFourBitsClearTheBandExtentAndNothingElse) {
  // Nothing is drawn at 24 bits, so no glyph adds to what is cleared.
  dir_.CopyFont();
  OverlayProcessAttach();
  StandinSetMovieSize(0, 0);
  std::string movie_path = Movie("m.bik",
                                 "{10}{20}\xC9 jjjj gggg\n{30}{40}Two lines at twenty-four bits, since the "
                                 "wrapper breaks a text of more than eighty-five characters into two\n");
  VideoWord movie = ZamoOpen(Word(movie_path.c_str()), 0);
  const uint32_t kPitch = 1920;  // 640 pixels of 3 bytes
  struct Step {
    uint32_t frame, cleared_bytes;  // zeros from the band's first byte on; every other byte untouched
  } steps[] = {{10, 3 * 1920 * 12}, {15, 0}, {20, 1920 * 12}, {25, 0}, {30, 1920 * 12}, {40, 2 * 1920 * 12}};
  std::vector<uint8_t> dest(size_t(kPitch) * kRows480);
  Copy(movie, dest, 1, kPitch, kRows480);
  const size_t band = size_t(432) * kPitch;
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << "frame " << step.frame);
    std::fill(dest.begin(), dest.end(), kMarker);
    Copy(movie, dest, step.frame, kPitch, kRows480);
    std::vector<uint8_t> expected(dest.size(), kMarker);
    std::fill(expected.begin() + band, expected.begin() + band + step.cleared_bytes, 0);
    EXPECT_EQ(DescribeByteDifference(dest, expected, kPitch), "");
  }
  ZamoClose(movie);
}

}  // namespace
