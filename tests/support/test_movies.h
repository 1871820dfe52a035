// Test movies, made by the `ffmpeg` command in a test's own directory from
// FFmpeg's generated sources (testsrc2 pictures, a sine tone): never
// committed, never anyone's movie. Each row of kTestMovies says what the
// movie holds, so a test can hold the movie reader to it. The same row
// makes the same bytes on every run: bit-exact flags, one thread, a fixed
// keyframe interval.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct TestMovie {
  const char* name;              // the file's name, its extension the container's
  const char* format;            // the container for ffmpeg's -f
  const char* video_codec;       // ffmpeg's encoder
  const char* video_codec_name;  // the codec's name as FFmpeg's reader gives it
  const char* audio_codec;       // ffmpeg's encoder; null: no audio track
  const char* rate;              // as ffmpeg takes it, e.g. "24000/1001"
  int64_t rate_numerator, rate_denominator;
  int64_t frames;
  int32_t width, height;
  int audio_tracks;
  bool header_counts_frames;  // whether the container's header holds the frame count
  const char* times;          // a setpts expression of the frames' times; null: evenly spaced
  int audio_seconds;          // how long the tone lasts; 0: as long as the frames
};

extern const std::vector<TestMovie> kTestMovies;

// Movies each made for a few tests of their own (damaged by the test, or of
// an odd shape): made beforehand with the rest, but no part of kTestMovies,
// which tests go through whole.
extern const std::vector<TestMovie> kOtherTestMovies;

// A stream of JPEG pictures: no container, and pictures that state no
// rate, so no frame rate (its rate_numerator and rate_denominator are 0;
// `rate` is the one it is made at) and no frame count in a header.
extern const TestMovie kMovieWithoutRate;

// The row named `name` of kTestMovies or kOtherTestMovies; null when there is none.
const TestMovie* FindTestMovie(const std::string& name);

// Whether the `ffmpeg` command runs here; a test that runs it skips
// without it, saying why (WhyNoFfmpeg, test_movies_posix.cpp and
// test_movies_win32.cpp: under Wine no host program runs).
bool FfmpegAvailable();
const char* WhyNoFfmpeg();
#define ZAMO_SKIP_WITHOUT_FFMPEG() \
  if (!FfmpegAvailable()) GTEST_SKIP() << WhyNoFfmpeg()

// The environment variable that names a folder of the movies made
// beforehand: every row of MoviesMadeBeforehand, by make_test_movies on the
// host, for the Windows build's tests, which run under Wine where ffmpeg
// can't. Where it is set, MakeTestMovie copies the movie from there.
extern const char kMoviesMadeBeforehandVariable[];

// Every row a test makes a movie of by MakeTestMovie: kTestMovies,
// kMovieWithoutRate and kOtherTestMovies.
std::vector<TestMovie> MoviesMadeBeforehand();
// The name of `movie`'s file in the folder of movies made beforehand.
std::string MadeBeforehandName(const TestMovie& movie);

// Whether test movies can be had here, from ffmpeg or made beforehand; a
// test that needs nothing more of ffmpeg skips without them, saying why.
bool TestMoviesAvailable();
std::string WhyNoTestMovies();
#define ZAMO_SKIP_WITHOUT_TEST_MOVIES() \
  if (!TestMoviesAvailable()) GTEST_SKIP() << WhyNoTestMovies()

// Makes `movie` in `dir`, named `file_name` (empty: movie.name), and sets
// `path` to it: by ffmpeg, or as a copy of the movie made beforehand. False
// with `error` set when ffmpeg fails, or when no movie of that row was made.
bool MakeTestMovie(const TestMovie& movie, const std::string& dir, std::string& path, std::string& error,
                   const std::string& file_name = std::string());

// Makes `movie` at `path` by ffmpeg. False with `error` set when it fails.
bool EncodeTestMovie(const TestMovie& movie, const std::string& path, std::string& error);

// Runs the program `argv[0]` (looked up on the PATH) with the arguments
// `argv`, its standard output thrown away; its exit status, or -1 when it
// can't be started (test_movies_posix.cpp, test_movies_win32.cpp).
int RunProgram(const std::vector<std::string>& argv);
