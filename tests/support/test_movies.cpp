// The table of test movies and the ffmpeg command line that makes each.
#include "test_movies.h"

#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <fstream>

const std::vector<TestMovie> kTestMovies = {
    {"ffv1-15fps.mkv", "matroska", "ffv1", "ffv1", "pcm_s16le", "15", 15, 1, 30, 160, 120, 1, false},
    {"ffv1-23.976fps-silent.mkv", "matroska", "ffv1", "ffv1", nullptr, "24000/1001", 24000, 1001, 40, 176, 144, 0,
     false},
    {"mpeg4-23.976fps.mp4", "mp4", "mpeg4", "mpeg4", "aac", "24000/1001", 24000, 1001, 48, 320, 240, 1, true},
    {"h264-15fps.avi", "avi", "libx264", "h264", "pcm_s16le", "15", 15, 1, 24, 192, 144, 1, true},
    {"h264-23.976fps.avi", "avi", "libx264", "h264", "pcm_s16le", "24000/1001", 24000, 1001, 36, 160, 120, 1, true},
    {"vp8-15fps.webm", "webm", "libvpx", "vp8", "libvorbis", "15", 15, 1, 20, 160, 120, 1, false},
    {"vp8-23.976fps.webm", "webm", "libvpx", "vp8", "libvorbis", "24000/1001", 24000, 1001, 60, 240, 180, 1, false},
};

const TestMovie kMovieWithoutRate = {
    "mjpeg-stream.mjpeg", "mjpeg", "mjpeg", "mjpeg", nullptr, "25", 0, 0, 25, 160, 120, 0, false};

namespace {

// Every how many frames a keyframe comes: fixed, so the encoders choose nothing.
const char kKeyframeInterval[] = "12";
const char kToneHertz[] = "440";
const char kAudioSampleRate[] = "22050";

}  // namespace

const TestMovie* FindTestMovie(const std::string& name) {
  for (const TestMovie& movie : kTestMovies) {
    if (name == movie.name) return &movie;
  }
  return nullptr;
}

bool FfmpegAvailable() {
  static const bool available = RunProgram({"ffmpeg", "-hide_banner", "-loglevel", "quiet", "-version"}) == 0;
  return available;
}

const char kMoviesMadeBeforehandVariable[] = "ZAMO_TEST_MOVIES";

std::vector<TestMovie> MoviesMadeBeforehand() {
  std::vector<TestMovie> movies = kTestMovies;
  movies.push_back(kMovieWithoutRate);
  return movies;
}

std::string MadeBeforehandName(const TestMovie& movie) { return movie.name; }

namespace {

// The folder of the movies made beforehand; empty when none is named.
std::string MadeBeforehandFolder() {
  const char* folder = getenv(kMoviesMadeBeforehandVariable);
  return folder ? folder : "";
}

bool SameRow(const TestMovie& a, const TestMovie& b) {
  auto same = [](const char* x, const char* y) { return x == y || (x && y && strcmp(x, y) == 0); };
  return same(a.name, b.name) && same(a.format, b.format) && same(a.video_codec, b.video_codec) &&
         same(a.video_codec_name, b.video_codec_name) && same(a.audio_codec, b.audio_codec) && same(a.rate, b.rate) &&
         a.rate_numerator == b.rate_numerator && a.rate_denominator == b.rate_denominator && a.frames == b.frames &&
         a.width == b.width && a.height == b.height && a.audio_tracks == b.audio_tracks &&
         a.header_counts_frames == b.header_counts_frames;
}

bool CopyMadeMovie(const std::string& folder, const TestMovie& movie, const std::string& path, std::string& error) {
  bool known = false;
  for (const TestMovie& made : MoviesMadeBeforehand()) known = known || SameRow(made, movie);
  if (!known) {
    error = std::string(movie.name) + " is no row of MoviesMadeBeforehand, so none was made beforehand";
    return false;
  }
  const std::string source = folder + "/" + MadeBeforehandName(movie);
  // The names are UTF-8, as the tools take them, on every platform.
  std::ifstream in(std::filesystem::u8path(source), std::ios::binary);
  std::ofstream out(std::filesystem::u8path(path), std::ios::binary | std::ios::trunc);
  if (!in || !out || !(out << in.rdbuf()) || !out.flush()) {
    error = "the movie made beforehand " + source + " could not be copied to " + path;
    return false;
  }
  return true;
}

}  // namespace

bool TestMoviesAvailable() {
  const std::string folder = MadeBeforehandFolder();
  if (folder.empty()) return FfmpegAvailable();
  // make_test_movies makes the first last, and none on a host without ffmpeg.
  return std::ifstream(std::filesystem::u8path(folder + "/" + MadeBeforehandName(MoviesMadeBeforehand().front())))
      .good();
}

std::string WhyNoTestMovies() {
  const std::string folder = MadeBeforehandFolder();
  if (folder.empty()) return WhyNoFfmpeg();
  return "no movies made beforehand in " + folder + " (" + kMoviesMadeBeforehandVariable +
         "): the host that ran the tests has no ffmpeg command to make them";
}

bool MakeTestMovie(const TestMovie& movie, const std::string& dir, std::string& path, std::string& error,
                   const std::string& file_name) {
  path = dir + "/" + (file_name.empty() ? std::string(movie.name) : file_name);
  const std::string folder = MadeBeforehandFolder();
  if (!folder.empty()) return CopyMadeMovie(folder, movie, path, error);
  return EncodeTestMovie(movie, path, error);
}

bool EncodeTestMovie(const TestMovie& movie, const std::string& path, std::string& error) {
  const std::string seconds =
      std::to_string(double(movie.frames) * double(movie.rate_denominator) / double(movie.rate_numerator));
  const std::string size = std::to_string(movie.width) + "x" + std::to_string(movie.height);
  std::vector<std::string> args = {
      "ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error",
      "-y",     "-f",           "lavfi",    "-i",        "testsrc2=size=" + size + ":rate=" + movie.rate};
  if (movie.audio_codec) {
    args.insert(args.end(), {"-f", "lavfi", "-i",
                             std::string("sine=frequency=") + kToneHertz + ":sample_rate=" + kAudioSampleRate +
                                 ":duration=" + seconds});
  }
  args.insert(args.end(), {"-frames:v", std::to_string(movie.frames), "-c:v", movie.video_codec, "-g",
                           kKeyframeInterval, "-pix_fmt", "yuv420p"});
  if (movie.audio_codec) args.insert(args.end(), {"-c:a", movie.audio_codec, "-ac", "1"});
  args.insert(args.end(), {"-threads", "1", "-fflags", "+bitexact", "-flags", "+bitexact", "-map_metadata", "-1", "-f",
                           movie.format, path});
  const int status = RunProgram(args);
  if (status != 0) {
    error = "ffmpeg could not make " + path + " (exit status " + std::to_string(status) + ")";
    return false;
  }
  return true;
}
