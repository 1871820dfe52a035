// The movie reader against movies of known content made by ffmpeg, and
// against files that are no movie.
#include "tools/common/movie/movie_reader.h"

#include <errno.h>
#include <gtest/gtest.h>

#include <algorithm>

extern "C" {
#include <libavformat/avformat.h>
}

#include "tests/support/test_movies.h"
#include "tests/support/test_support.h"
#include "tools/common/io/file_io.h"

namespace zamo {
namespace {

TEST(MovieReader, ReadsWhatEachTestMovieHolds) {
  ZAMO_SKIP_WITHOUT_TEST_MOVIES();
  ScopedTempDir dir;
  for (const TestMovie& movie : kTestMovies) {
    SCOPED_TRACE(movie.name);
    std::string path, error;
    ASSERT_TRUE(MakeTestMovie(movie, dir.path(), path, error)) << error;
    std::string again;
    ASSERT_TRUE(MakeTestMovie(movie, dir.path(), again, error, std::string("again-") + movie.name)) << error;
    EXPECT_TRUE(ReadFileBytes(path) == ReadFileBytes(again)) << "ffmpeg made another movie from the same row";
    MovieInfo info;
    ASSERT_TRUE(ReadMovieInfo(PlatformFileIo(), path, info, error)) << error;
    EXPECT_EQ(info.video_codec, movie.video_codec_name);
    EXPECT_EQ(info.width, movie.width);
    EXPECT_EQ(info.height, movie.height);
    EXPECT_EQ(info.rate.numerator, movie.rate_numerator);
    EXPECT_EQ(info.rate.denominator, movie.rate_denominator);
    EXPECT_EQ(info.frames, movie.frames);
    EXPECT_EQ(info.frames_counted, !movie.header_counts_frames);
    EXPECT_EQ(info.audio.size(), size_t(movie.audio_tracks));
    const int64_t length_ms = movie.frames * 1000 * movie.rate_denominator / movie.rate_numerator;
    EXPECT_NEAR(double(info.duration_ms), double(length_ms), 100.0);
  }
}

// The bytes in memory are read as the file is.
TEST(MovieReader, ReadsAMovieInMemoryAsItsFile) {
  ZAMO_SKIP_WITHOUT_TEST_MOVIES();
  ScopedTempDir dir;
  for (const char* name : {"ffv1-15fps.mkv", "mpeg4-23.976fps.mp4"}) {
    SCOPED_TRACE(name);
    std::string path, error;
    ASSERT_TRUE(MakeTestMovie(*FindTestMovie(name), dir.path(), path, error)) << error;
    const std::string bytes = ReadFileBytes(path);
    MovieInfo from_file, from_memory;
    ASSERT_TRUE(ReadMovieInfo(PlatformFileIo(), path, from_file, error)) << error;
    ASSERT_TRUE(ReadMovieInfoFromMemory(bytes.data(), bytes.size(), name, from_memory, error)) << error;
    EXPECT_EQ(from_file.format, from_memory.format);
    EXPECT_EQ(from_file.frames, from_memory.frames);
    EXPECT_EQ(from_file.rate.numerator, from_memory.rate.numerator);
    EXPECT_EQ(from_file.rate.denominator, from_memory.rate.denominator);
    EXPECT_EQ(from_file.width, from_memory.width);
    EXPECT_EQ(from_file.duration_ms, from_memory.duration_ms);
  }
}

// A game's movies carry names of their own (intro.bik holding Matroska):
// the content says what the file is, and a name outside ASCII opens.
TEST(MovieReader, GoesByContentAndOpensAnyName) {
  ZAMO_SKIP_WITHOUT_TEST_MOVIES();
  ScopedTempDir dir;
  for (const char* file_name : {"intro.bik", "\xC5\xBC\xC3\xB3\xC5\x82w-\xE6\x98\xA0\xE7\x94\xBB.mkv"}) {
    SCOPED_TRACE(file_name);
    const TestMovie& movie = *FindTestMovie("vp8-15fps.webm");
    std::string path, error;
    ASSERT_TRUE(MakeTestMovie(movie, dir.path(), path, error, file_name)) << error;
    MovieInfo info;
    ASSERT_TRUE(ReadMovieInfo(PlatformFileIo(), path, info, error)) << error;
    EXPECT_EQ("matroska,webm", info.format);
    EXPECT_EQ(movie.frames, info.frames);
  }
}

bool FailReading(void*, FILE*, char*, size_t, size_t& got) {
  got = 0;
  errno = EIO;
  return false;
}

// Reads the first bytes, then fails: a disk that fails part way. The
// context is the count of bytes left before the failure.
bool FailLater(void* context, FILE* file, char* buffer, size_t capacity, size_t& got) {
  size_t& left = *static_cast<size_t*>(context);
  if (left == 0) return FailReading(context, file, buffer, capacity, got);
  const bool ok = PlatformFileIo().read(nullptr, file, buffer, std::min(capacity, left), got);
  left -= got;
  return ok;
}

struct FailureCase {
  const char* name;
  std::string path;  // empty: not here (no FIFO)
  bool (*read)(void*, FILE*, char*, size_t, size_t&);
  std::string error;
};

// `bytes_before_failing` is what FailLater reads of each file before it fails.
void ExpectEachFailsWithOneLine(const std::vector<FailureCase>& cases, size_t bytes_before_failing = 0) {
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.path.empty()) continue;
    size_t bytes_left = bytes_before_failing;
    FileIo io = PlatformFileIo();
    if (c.read) io.read = c.read;
    io.context = &bytes_left;
    MovieInfo info;
    std::string error;
    EXPECT_FALSE(ReadMovieInfo(io, c.path, info, error));
    EXPECT_EQ(0u, error.find(c.error)) << error;
    EXPECT_EQ(std::string::npos, error.find('\n')) << error;
  }
}

// Each failure is one line that names the file, and none waits.
TEST(MovieReader, EachFailureIsOneLineNamingTheFile) {
  ScopedTempDir dir;
  ScopedFifo fifo(dir.File("fifo.bik"));
  const std::string subtitles = dir.Write("intro.srt", "1\n00:00:01,000 --> 00:00:02,000\nHello there.\n\n");
  ExpectEachFailsWithOneLine({
      {"missing", dir.File("missing.bik"), nullptr, dir.File("missing.bik") + " cannot be read: No such file"},
      {"directory", dir.path(), nullptr, dir.path() + " cannot be read: it is not a regular file"},
      {"fifo", fifo.made() ? fifo.path() : "", nullptr, fifo.path() + " cannot be read: it is not a regular file"},
      {"empty", dir.Write("empty.bik", ""), nullptr, dir.File("empty.bik") + ": not a movie FFmpeg can read ("},
      {"text", dir.Write("notes.bik", "These are no movie, only notes.\n"), nullptr,
       dir.File("notes.bik") + ": not a movie FFmpeg can read ("},
      // What follows depends on the demuxers of the build's FFmpeg: the
      // host's reads SubRip and says so, the Windows build's reads none.
      {"subtitles", subtitles, nullptr, subtitles + ": not a movie"},
  });
  EXPECT_FALSE(fifo.waited_on()) << "the reader waited on the FIFO";
}

// So is each failure of a movie's own file: cut short, or failing to read.
TEST(MovieReader, EachFailureOfAMoviesFileIsOneLineNamingIt) {
  ZAMO_SKIP_WITHOUT_TEST_MOVIES();
  ScopedTempDir dir;
  std::string path, mkv, error;
  ASSERT_TRUE(MakeTestMovie(*FindTestMovie("mpeg4-23.976fps.mp4"), dir.path(), path, error)) << error;
  const std::string movie_bytes = ReadFileBytes(path);
  ASSERT_TRUE(MakeTestMovie(*FindTestMovie("ffv1-15fps.mkv"), dir.path(), mkv, error)) << error;
  const size_t bytes_before_failing = ReadFileBytes(mkv).size() / 2;
  const std::string half_mp4 = dir.Write("half.mp4", movie_bytes.substr(0, movie_bytes.size() / 2));
  const std::string movie = dir.Write("whole.mp4", movie_bytes);
  ExpectEachFailsWithOneLine(
      {
          {"truncated before its index", half_mp4, nullptr, half_mp4 + ": not a movie FFmpeg can read ("},
          {"read error", movie, FailReading, movie + " cannot be read: Input/output error"},
          {"read error while counting", mkv, FailLater, mkv + " cannot be read: Input/output error"},
      },
      bytes_before_failing);
}

// A Matroska movie cut short keeps the frames before the cut: they are
// counted from its packets, as many as are whole.
TEST(MovieReader, CountsTheFramesOfAMovieCutShort) {
  ZAMO_SKIP_WITHOUT_TEST_MOVIES();
  ScopedTempDir dir;
  const TestMovie& movie = *FindTestMovie("ffv1-23.976fps-silent.mkv");
  std::string path, error;
  ASSERT_TRUE(MakeTestMovie(movie, dir.path(), path, error)) << error;
  const std::string bytes = ReadFileBytes(path);
  MovieInfo info;
  ASSERT_TRUE(ReadMovieInfoFromMemory(bytes.data(), bytes.size() / 2, "half.mkv", info, error)) << error;
  EXPECT_TRUE(info.frames_counted);
  EXPECT_GT(info.frames, 0);
  EXPECT_LT(info.frames, movie.frames);
  EXPECT_FALSE(ReadMovieInfoFromMemory(bytes.data(), 16, "start.mkv", info, error));
  EXPECT_EQ(0u, error.find("start.mkv: not a movie FFmpeg can read (")) << error;
}

// The movie for a decoding caller: its demuxer open, nothing read past the
// header.
TEST(MovieReader, OpensAMovieForACallerThatDecodes) {
  ZAMO_SKIP_WITHOUT_TEST_MOVIES();
  ScopedTempDir dir;
  std::string path, error;
  ASSERT_TRUE(MakeTestMovie(*FindTestMovie("h264-15fps.avi"), dir.path(), path, error)) << error;
  MovieFile* movie = OpenMovie(PlatformFileIo(), path, 0, error);
  ASSERT_NE(nullptr, movie) << error;
  ASSERT_NE(nullptr, MovieFormat(movie));
  CloseMovie(movie);
  EXPECT_EQ(nullptr, OpenMovie(PlatformFileIo(), dir.File("missing.avi"), 0, error));
  EXPECT_EQ(0u, error.find(dir.File("missing.avi"))) << error;
  CloseMovie(nullptr);
}

}  // namespace
}  // namespace zamo
