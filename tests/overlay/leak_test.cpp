// Nothing is lost across movies: many open, copy, close cycles with
// subtitles and the font, and many opens without a close, leave the heap as
// it was. In the sanitizer build the count of heap bytes in use comes from
// the sanitizer's allocator and is exact (and LeakSanitizer also checks the
// process at its exit). Otherwise it comes from the C library, whose figure
// counts the blocks in its cache of freed blocks as in use: it may move by
// less than 16 bytes per cycle, while a block lost per cycle (32 bytes at
// least) would move it by more.
#include <gtest/gtest.h>
#include <malloc.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "overlay/src/exports.h"
#include "overlay/src/lifecycle.h"
#include "overlay/src/platform.h"
#include "overlay/src/video_library.h"
#include "tests/standin/standin.h"
#include "tests/support/test_support.h"

using namespace zamo::overlay;

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZAMO_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ZAMO_ASAN 1
#endif
#ifdef ZAMO_ASAN
// The sanitizer runtime's count of bytes that are allocated and not yet
// freed (declared here, as gcc ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
#endif

namespace {

const int kCycles = 1000;
const int kWarmUpCycles = 10;  // the C library and FreeType set up some of their state once
const uint32_t kPitch = 2560, kRows = 480;
#ifdef ZAMO_ASAN
const int64_t kAllowedBytes = 0;
#else
const int64_t kAllowedBytes = 16 * kCycles;
#endif

// A subtitle file whose cues start on frames 1 to 4, so that each cycle
// wraps and draws several cues, one of three lines.
const char kCues[] =
    "{1}{2}One\n"
    "{2}{3}Two lines: a text long enough that the wrapper needs a second line for it\n"
    "{3}{4}Three lines: a text so long that it fills three lines of the band, and more words follow "
    "that no line holds any longer, as the band has room for only three of them\n"
    "{4}{9}Four\n";
const uint32_t kLastFrame = 5;

int64_t HeapBytesInUse() {
#ifdef ZAMO_ASAN
  return int64_t(__sanitizer_get_current_allocated_bytes());
#else
  const struct mallinfo2 info = mallinfo2();
  return int64_t(info.uordblks + info.hblkhd);  // in the heap and in blocks of their own
#endif
}

VideoWord Word(const void* p) { return reinterpret_cast<VideoWord>(p); }

class Leaks : public testing::Test {
 protected:
  Leaks() : dir_(true) {
    StandinReset();
    ResetExportedOverlay();
    dir_.CopyFont();
    OverlayProcessAttach();
    dir_.Write("m.bis", kCues);
    movie_path_ = dir_.Write("m.bik", "movie");
  }
  ~Leaks() override { ResetExportedOverlay(); }

  // Copies frames 1 to kLastFrame of `movie` into `dest`.
  void Play(VideoWord movie) {
    for (uint32_t frame = 1; frame <= kLastFrame; ++frame) {
      StandinSetFrame(reinterpret_cast<MovieHandle>(movie), frame);
      ZamoCopyToBuffer(movie, Word(dest_.data()), kPitch, kRows, 0, 0, 4);
    }
  }

  // With `check`, also that the cycle drew with the font.
  void Cycle(bool check = false) {
    const VideoWord movie = ZamoOpen(Word(movie_path_.c_str()), 0);
    Play(movie);
    if (check) {
      EXPECT_NE(ExportedOverlay().font.face, nullptr);
      EXPECT_EQ(ExportedOverlay().active_cue, 4u);
      EXPECT_NE(ExportedOverlay().lines->lines[0][0], '\0');
    }
    ZamoClose(movie);
    // The stand-in's record of calls is a fixed array; keep it from filling.
    StandinReset();
  }

  ScopedTempDir dir_;
  std::string movie_path_;
  std::vector<uint8_t> dest_ = std::vector<uint8_t>(size_t(kPitch) * kRows);
};

TEST_F(Leaks, OpenCopyCloseCyclesLeaveTheHeapAsItWas) {
  for (int i = 0; i < kWarmUpCycles; ++i) Cycle(i == 0);
  const int64_t before = HeapBytesInUse();
  for (int i = 0; i < kCycles; ++i) Cycle();
  EXPECT_LE(HeapBytesInUse() - before, kAllowedBytes) << "bytes gained in " << kCycles << " cycles";
}

TEST_F(Leaks, OpensWithoutCloseHoldOnlyTheLastMovie) {
  // The overlay never sees a close; the stand-in's movie is closed behind
  // its back, so that only the overlay's own memory is counted.
  auto open_and_play = [this] {
    const VideoWord movie = ZamoOpen(Word(movie_path_.c_str()), 0);
    Play(movie);
    EXPECT_NE(ExportedOverlay().font.face, nullptr);
    EXPECT_NE(ExportedOverlay().cues, nullptr);
    BinkClose(movie);
    StandinReset();
  };
  for (int i = 0; i < kWarmUpCycles; ++i) Cycle();
  const int64_t closed = HeapBytesInUse();
  for (int i = 0; i < kWarmUpCycles; ++i) open_and_play();
  const int64_t one_movie = HeapBytesInUse();
  EXPECT_GT(one_movie, closed) << "an open movie holds its cue table, lines and font";
  for (int i = 0; i < kCycles; ++i) open_and_play();
  EXPECT_LE(HeapBytesInUse() - one_movie, kAllowedBytes) << "bytes gained in " << kCycles << " opens";
  ZamoClose(0);
  StandinReset();
  EXPECT_LE(HeapBytesInUse() - closed, kAllowedBytes) << "the close releases what the opens made";
}

}  // namespace
