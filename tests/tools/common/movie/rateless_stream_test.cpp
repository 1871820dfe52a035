// The movie reader on a stream whose pictures state no rate: built where
// FFmpeg has the MJPEG demuxer (tests/tools/common/movie/CMakeLists.txt).
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_movies.h"
#include "tests/support/test_support.h"
#include "tools/common/io/file_io.h"
#include "tools/common/movie/movie_reader.h"

namespace zamo {
namespace {

// A stream without a container whose pictures state no rate has neither a
// rate nor a count: its frames are counted, its size comes from its
// codec's headers, its rate is none (not the one its demuxer would assume).
TEST(MovieReader, AStreamThatStatesNoRateHasNone) {
  ZAMO_SKIP_WITHOUT_TEST_MOVIES();
  ScopedTempDir dir;
  std::string path, error;
  ASSERT_TRUE(MakeTestMovie(kMovieWithoutRate, dir.path(), path, error)) << error;
  MovieInfo info;
  ASSERT_TRUE(ReadMovieInfo(PlatformFileIo(), path, info, error)) << error;
  EXPECT_EQ(0, info.rate.denominator);
  EXPECT_EQ(kMovieWithoutRate.frames, info.frames);
  EXPECT_TRUE(info.frames_counted);
  EXPECT_EQ(kMovieWithoutRate.width, info.width);
  EXPECT_EQ(kMovieWithoutRate.height, info.height);
}

}  // namespace
}  // namespace zamo
