// zamopreview's two inner parts, each on its own: the movie source, which
// knows nothing of the overlay, and the overlay buffer, which knows nothing
// of the movie's decoding. What the pipeline makes of them together is
// zamopreview_test's.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "tests/support/test_movies.h"
#include "tests/support/test_support.h"
#include "tools/common/movie/movie_reader.h"
#include "tools/zamopreview/movie_source.h"
#include "tools/zamopreview/overlay_buffer.h"
#include "tools/zamopreview/subtitle_input.h"

using namespace zamo;
using namespace zamo::zamopreview;

namespace {

// Where the buffers of two runs differ, in pixels of `bytes_per_pixel`:
// empty when they don't.
std::string Differences(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want, uint32_t width,
                        uint32_t bytes_per_pixel) {
  // Checked first because the loop indexes both buffers with the same offset, and a shorter `want`
  // would be read past its end.
  if (got.size() != want.size()) return std::to_string(got.size()) + " bytes, not " + std::to_string(want.size());
  size_t count = 0;
  std::string first;
  // Steps a whole pixel at a time, so the size has to be a multiple of `bytes_per_pixel`, or the
  // last memcmp would run over.
  for (size_t i = 0; i < got.size(); i += bytes_per_pixel) {
    if (memcmp(&got[i], &want[i], bytes_per_pixel) == 0) continue;
    const size_t pixel = i / bytes_per_pixel;
    // Only the first five positions are spelled out, while the count goes on. With a width of 640
    // and 4 bytes a pixel, offset 2568 is pixel 642, printed as (2,1).
    if (count++ < 5) first += " (" + std::to_string(pixel % width) + "," + std::to_string(pixel / width) + ")";
  }
  return count ? std::to_string(count) + " pixels differ, first at" + first : std::string();
}

// --- The movie source ---------------------------------------------------

struct SourceFrame {
  int64_t number;
  double time;
  std::vector<uint8_t> pixels;
};

// Every frame of the source from where it stands, as it converts them.
std::vector<SourceFrame> DecodeAll(MovieSource* source) {
  std::vector<SourceFrame> frames;
  // The cast comes first so that the product is worked out in size_t rather than in 32 bits.
  const size_t bytes = size_t(MovieSourceWidth(source)) * MovieSourceHeight(source) * 4;
  while (NextMovieFrame(source)) {
    const uint8_t* pixels = ConvertMovieFrame(source);
    // A failed conversion just ends the list early; the caller notices by the number of frames.
    if (!pixels) break;
    frames.push_back({MovieSourceFrame(source), MovieSourceFrameTime(source), {pixels, pixels + bytes}});
  }
  return frames;
}

// One run from the start records each frame's number, time and pixels; the same source is then
// sought to five places and has to give the same again.
TEST(MovieSource, ASeekGivesTheFrameAStraightRunGives) {
  ZAMO_SKIP_WITHOUT_TEST_MOVIES();
  for (const char* name : {"ffv1-15fps.mkv", "h264-15fps.avi", "vp8-15fps.webm"}) {
    SCOPED_TRACE(name);
    ScopedTempDir dir;
    const TestMovie* movie = FindTestMovie(name);
    ASSERT_NE(nullptr, movie);
    std::string path, error;
    ASSERT_TRUE(MakeTestMovie(*movie, dir.path(), path, error)) << error;
    MovieInfo info;
    ASSERT_TRUE(ReadMovieInfo(PlatformFileIo(), path, info, error)) << error;
    std::string source_error;
    // The options carry the address of `source_error`, where later decoding and seeking leave
    // their messages, so it has to outlive the source. `error` takes the failure to open.
    const MovieSourceOptions options = {path, &info, 32, false, 0, &source_error, &PlatformFileIo()};
    MovieSource* source = OpenMovieSource(options, error);
    ASSERT_NE(nullptr, source) << error;
    EXPECT_EQ(uint32_t(movie->width), MovieSourceWidth(source));
    EXPECT_EQ(uint32_t(movie->height), MovieSourceHeight(source));
    const std::vector<SourceFrame> straight = DecodeAll(source);
    // Fatal on a mismatch, since the seeks below index `straight` by frame number.
    ASSERT_EQ(size_t(movie->frames), straight.size()) << source_error;
    for (size_t i = 0; i < straight.size(); ++i) EXPECT_EQ(int64_t(i) + 1, straight[i].number);
    EXPECT_EQ(movie->frames, MovieSourceFrameCount(source));
    EXPECT_TRUE(MovieSourceDamagedFrames(source).empty());
    // Backwards and forwards, the first and the last among them.
    for (int64_t frame : {movie->frames, int64_t(1), movie->frames / 2, movie->frames / 2 + 1, int64_t(2)}) {
      // A movie of 30 frames is sought in the order 30, 1, 15, 16, 2, so that 15 to 16 is a seek
      // to the very next frame.
      SCOPED_TRACE("frame " + std::to_string(frame));
      ASSERT_TRUE(SeekMovieSource(source, frame)) << source_error;
      // Frames count from 1 and the vector from 0.
      const SourceFrame& want = straight[size_t(frame - 1)];
      EXPECT_EQ(frame, MovieSourceFrame(source));
      EXPECT_DOUBLE_EQ(want.time, MovieSourceFrameTime(source));
      const uint8_t* pixels = ConvertMovieFrame(source);
      ASSERT_NE(nullptr, pixels) << source_error;
      EXPECT_EQ("", Differences({pixels, pixels + want.pixels.size()}, want.pixels, MovieSourceWidth(source), 4));
    }
    // One past the last frame has to be refused, with the reason, path first, in `source_error`.
    EXPECT_FALSE(SeekMovieSource(source, movie->frames + 1));
    EXPECT_EQ(path + ": there is no frame " + std::to_string(movie->frames + 1), source_error);
    CloseMovieSource(source);
  }
}

// --- The overlay buffer -------------------------------------------------

// The frame the overlay buffer is handed: a pattern of its own for each
// number, so that a frame painted from the wrong one shows.
std::vector<uint8_t> MadeUpFrame(const PreviewGeometry& g, int64_t number) {
  std::vector<uint8_t> pixels(size_t(g.movie_width) * g.movie_height * 4);
  // The fourth byte of each pixel stays 0. The others wrap at 256: byte 0 is 31 in frame 1, 62 in
  // frame 2 and 54 in frame 10 (310 - 256). As 31 is odd, no two of the 31 frames used here share
  // a pattern.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (i % 4 == 3) ? 0 : uint8_t(i * 7 + number * 31);
  return pixels;
}

std::vector<uint8_t> Pixels(const OverlayBuffer* buffer) {
  const PreviewGeometry& g = OverlayBufferGeometry(buffer);
  // A copy, so that a frame's pixels are kept when the same buffer is drawn on again.
  return std::vector<uint8_t>(OverlayBufferPixels(buffer), OverlayBufferPixels(buffer) + size_t(g.pitch) * g.height);
}

// Frames 1 to 31 are drawn in order on one buffer, with the pixels and the cue kept after each. A
// second buffer, taken to ten of those frames out of order by ReplayOverlay, has to match what was
// kept.
TEST(OverlayBuffer, AReplayLeavesTheBufferAndTheCueAsAStraightRunDoes) {
  ScopedTempDir dir;
  const std::string font = dir.CopyFont();
  // Cues that start, end and follow one another, one to the movie's last frame.
  const std::string subtitles =
      dir.Write("movie.bis", "{2}{5}Where are you going?\n{5}{9}Home.|Now.\n{12}{13}A frame\n{20}{31}The last\n");
  PreviewMovie movie = {dir.File("movie.bik"), 320, 160, {15, 1}, 30, 0, 0};
  PreviewCues cues;
  ASSERT_EQ(0, LoadPreviewCues(movie, {subtitles, nullptr, &PlatformFileIo(), ""}, &cues, [](const std::string&) {}))
      << cues.failure;
  // The movie above the band, so that the overlay's drawing stays in sight.
  PreviewGeometry geometry = {640, 480, 32, 100, 40};
  geometry.movie_width = movie.width;
  geometry.movie_height = movie.height;
  // No padding between rows, which Differences relies on when it turns an offset into a column and
  // row by the width alone.
  geometry.pitch = geometry.width * 4;
  std::string error;
  OverlayBuffer* straight = OpenOverlayBuffer(geometry, font, &cues, PlatformFileIo(), error);
  ASSERT_NE(nullptr, straight) << error;
  // Entry 0 is a filler in both vectors, so that frame n is found at index n.
  std::vector<std::vector<uint8_t>> buffers(1);
  std::vector<uint32_t> shown(1);
  for (int64_t frame = 1; frame <= 31; ++frame) {
    DrawOverlay(straight, frame);
    PaintMovieFrame(straight, MadeUpFrame(geometry, frame).data());
    buffers.push_back(Pixels(straight));
    shown.push_back(OverlayBufferCue(straight));
  }
  CloseOverlayBuffer(straight);
  // A cue's end frame is no longer its own: {2}{5} shows on frames 2 to 4, and frame 5 belongs to
  // the cue that starts there. {12}{13} shows on frame 12 alone.
  EXPECT_EQ((std::vector<uint32_t>{0, 0, 1, 1, 1, 2, 2, 2, 2, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 4}),
            std::vector<uint32_t>(shown.begin(), shown.begin() + 21));
  OverlayBuffer* sought = OpenOverlayBuffer(geometry, font, &cues, PlatformFileIo(), error);
  ASSERT_NE(nullptr, sought) << error;
  // Among these are a jump back from the last frame to the first, the change of cue at 5, the gap
  // at 10, the frame just after a cue's end at 13, and the middle of the last cue at 25.
  for (int64_t frame : {int64_t(31), int64_t(1), int64_t(3), int64_t(5), int64_t(6), int64_t(10), int64_t(13),
                        int64_t(14), int64_t(2), int64_t(25)}) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    // The replay comes before the frame's own drawing and painting, which then follow in the
    // straight run's order.
    ASSERT_TRUE(ReplayOverlay(sought, frame, error)) << error;
    DrawOverlay(sought, frame);
    PaintMovieFrame(sought, MadeUpFrame(geometry, frame).data());
    EXPECT_EQ(shown[size_t(frame)], OverlayBufferCue(sought));
    EXPECT_EQ("", Differences(Pixels(sought), buffers[size_t(frame)], geometry.width, 4));
  }
  CloseOverlayBuffer(sought);
}

// Two fonts are tried, a path with no file and a subtitle file that exists but is no font. Each
// has to give null and its own message.
TEST(OverlayBuffer, RefusesAFontItCannotOpenNamingIt) {
  ScopedTempDir dir;
  const std::string subtitles = dir.Write("movie.bis", "{1}{5}Where are you going?\n");
  PreviewMovie movie = {dir.File("movie.bik"), 320, 240, {15, 1}, 30, 0, 0};
  PreviewCues cues;
  // The cues have to load, so that the font is what the opening is refused for.
  ASSERT_EQ(0, LoadPreviewCues(movie, {subtitles, nullptr, &PlatformFileIo(), ""}, &cues, [](const std::string&) {}))
      << cues.failure;
  PreviewGeometry geometry = {640, 480, 32, 160, 120};
  geometry.movie_width = movie.width;
  geometry.movie_height = movie.height;
  geometry.pitch = geometry.width * 4;
  const struct {
    std::string font;
    std::string error;
  } cases[] = {
      {dir.File("none.ttf"), dir.File("none.ttf") + ": not found"},
      {subtitles, subtitles + ": cannot be opened as a font"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.font);
    std::string error;
    EXPECT_EQ(nullptr, OpenOverlayBuffer(geometry, c.font, &cues, PlatformFileIo(), error));
    EXPECT_EQ(c.error, error);
  }
}

}  // namespace
