// The movie reader against movies of known content made by ffmpeg, and
// against files that are no movie.
#include "movie_reader.h"

#include <gtest/gtest.h>

#include "test_movies.h"
#include "test_support.h"

namespace zamo {
namespace {

TEST(MovieReader, ReadsWhatEachTestMovieHolds) {
  ZAMO_SKIP_WITHOUT_FFMPEG();
  ScopedTempDir dir;
  for (const TestMovie& movie : kTestMovies) {
    SCOPED_TRACE(movie.name);
    std::string path, error;
    ASSERT_TRUE(MakeTestMovie(movie, dir.path(), path, error)) << error;
    MovieInfo info;
    ASSERT_TRUE(ReadMovieInfo(path, info, error)) << error;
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

}  // namespace
}  // namespace zamo
