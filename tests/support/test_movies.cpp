// The table of test movies and the ffmpeg command line that makes each.
#include "test_movies.h"

#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <fstream>

const std::vector<TestMovie> kTestMovies = {
    {"ffv1-15fps.mkv", "matroska", "ffv1", "ffv1", "pcm_s16le", "15", 15, 1, 30, 160, 120, 1, false, nullptr, 0},
    {"ffv1-23.976fps-silent.mkv", "matroska", "ffv1", "ffv1", nullptr, "24000/1001", 24000, 1001, 40, 176, 144, 0,
     false, nullptr, 0},
    {"mpeg4-23.976fps.mp4", "mp4", "mpeg4", "mpeg4", "aac", "24000/1001", 24000, 1001, 48, 320, 240, 1, true, nullptr,
     0},
    {"h264-15fps.avi", "avi", "libx264", "h264", "pcm_s16le", "15", 15, 1, 24, 192, 144, 1, true, nullptr, 0},
    {"h264-23.976fps.avi", "avi", "libx264", "h264", "pcm_s16le", "24000/1001", 24000, 1001, 36, 160, 120, 1, true,
     nullptr, 0},
    {"vp8-15fps.webm", "webm", "libvpx", "vp8", "libvorbis", "15", 15, 1, 20, 160, 120, 1, false, nullptr, 0},
    {"vp8-23.976fps.webm", "webm", "libvpx", "vp8", "libvorbis", "24000/1001", 24000, 1001, 60, 240, 180, 1, false,
     nullptr, 0},
};

const TestMovie kMovieWithoutRate = {
    "mjpeg-stream.mjpeg", "mjpeg", "mjpeg", "mjpeg", nullptr, "25", 0, 0, 25, 160, 120, 0, false, nullptr, 0};

// 25 fps for 25 frames, then 5 fps: frame 50 comes 1 + 24/5 = 5.8 s in,
// 3.84 s after 49/25 s, where 25 fps puts it.
const char kTwoRates[] = "if(lt(N,25),N/25,1+(N-25)/5)/TB";

const std::vector<TestMovie> kOtherTestMovies = {
    // For the movie reader's table, which damages them.
    {"mpeg4-25fps.avi", "avi", "mpeg4", "mpeg4", "pcm_s16le", "25", 25, 1, 50, 160, 120, 1, true, nullptr, 0},
    {"mpeg4-25fps-silent.avi", "avi", "mpeg4", "mpeg4", nullptr, "25", 25, 1, 50, 160, 120, 0, true, nullptr, 0},
    {"ffv1-25fps.mkv", "matroska", "ffv1", "ffv1", "pcm_s16le", "25", 25, 1, 50, 160, 120, 1, false, nullptr, 0},
    {"mpeg4-25fps.mpg", "mpeg", "mpeg4", "mpeg4", "mp2", "25", 25, 1, 50, 160, 120, 1, false, nullptr, 0},
    {"mpeg4-25fps.ts", "mpegts", "mpeg4", "mpeg4", "mp2", "25", 25, 1, 50, 160, 120, 1, false, nullptr, 0},
    {"mpeg4-15fps.m4v", "m4v", "mpeg4", "mpeg4", nullptr, "15", 15, 1, 50, 160, 120, 0, false, nullptr, 0},
    {"h264-15fps.h264", "h264", "libx264", "h264", nullptr, "15", 15, 1, 50, 160, 120, 0, false, nullptr, 0},
    {"flv-25fps.flv", "flv", "flv", "flv1", nullptr, "25", 25, 1, 50, 160, 120, 0, false, nullptr, 0},
    {"ffv1-two-rates.mkv", "matroska", "ffv1", "ffv1", nullptr, "25", 25, 1, 50, 160, 120, 0, false, kTwoRates, 0},
    // A small, long, silent movie, for a sheet of many pages.
    {"ffv1-25fps-long.mkv", "matroska", "ffv1", "ffv1", nullptr, "25", 25, 1, 210, 32, 24, 0, false, nullptr, 0},
    // Each frame of MJPEG stands alone: zeroing one's data loses it alone.
    {"mjpeg-15fps.avi", "avi", "mjpeg", "mjpeg", nullptr, "15", 15, 1, 30, 160, 120, 0, true, nullptr, 0},
    {"mjpeg-15fps.mkv", "matroska", "mjpeg", "mjpeg", nullptr, "15", 15, 1, 30, 160, 120, 0, false, nullptr, 0},
    // As large as the software's default buffer: it covers the subtitle band.
    {"mpeg4-24fps-full-frame.avi", "avi", "mpeg4", "mpeg4", nullptr, "24", 24, 1, 48, 640, 480, 0, true, nullptr, 0},
    // A fourth rate, beside 15, 23.976 and 25, for conversions beside movies of each.
    {"ffv1-29.97fps.mkv", "matroska", "ffv1", "ffv1", nullptr, "30000/1001", 30000, 1001, 30, 64, 48, 0, false, nullptr,
     0},
    // One frame, then 20 s of sound.
    {"ffv1-one-frame.mkv", "matroska", "ffv1", "ffv1", "pcm_s16le", "25", 25, 1, 1, 160, 120, 1, false, nullptr, 20},
    // The walk-through's four movies, of the sizes and rates a translator meets: one that leaves the band of the
    // 640x480 buffer free, three that fill it (tests/walkthrough). Six seconds each, for two cues of easy reading.
    {"mpeg4-640x360-25fps.avi", "avi", "mpeg4", "mpeg4", nullptr, "25", 25, 1, 150, 640, 360, 0, true, nullptr, 0},
    {"mpeg4-640x480-23.976fps.avi", "avi", "mpeg4", "mpeg4", nullptr, "24000/1001", 24000, 1001, 144, 640, 480, 0, true,
     nullptr, 0},
    {"mpeg4-800x600-30fps.avi", "avi", "mpeg4", "mpeg4", nullptr, "30", 30, 1, 180, 800, 600, 0, true, nullptr, 0},
    {"mpeg4-1280x720-24fps.avi", "avi", "mpeg4", "mpeg4", nullptr, "24", 24, 1, 144, 1280, 720, 0, true, nullptr, 0},
    // And three letterboxed ones of three more rates, which leave the band free as the first one does.
    {"mpeg4-640x272-23.976fps.avi", "avi", "mpeg4", "mpeg4", nullptr, "24000/1001", 24000, 1001, 144, 640, 272, 0, true,
     nullptr, 0},
    {"mpeg4-512x384-30fps.avi", "avi", "mpeg4", "mpeg4", nullptr, "30", 30, 1, 180, 512, 384, 0, true, nullptr, 0},
    {"mpeg4-640x352-24fps.avi", "avi", "mpeg4", "mpeg4", nullptr, "24", 24, 1, 144, 640, 352, 0, true, nullptr, 0},
};

namespace {

// Every how many frames a keyframe comes: fixed, so the encoders choose nothing.
const char kKeyframeInterval[] = "12";
const char kToneHertz[] = "440";
const char kAudioSampleRate[] = "22050";

}  // namespace

const TestMovie* FindTestMovie(const std::string& name) {
  for (const std::vector<TestMovie>* movies : {&kTestMovies, &kOtherTestMovies}) {
    for (const TestMovie& movie : *movies) {
      if (name == movie.name) return &movie;
    }
  }
  return nullptr;
}

bool FfmpegAvailable() {
  // Static, so ffmpeg is started once and later calls reuse the answer.
  static const bool available = RunProgram({"ffmpeg", "-hide_banner", "-loglevel", "quiet", "-version"}) == 0;
  return available;
}

const char kMoviesMadeBeforehandVariable[] = "ZAMO_TEST_MOVIES";

std::vector<TestMovie> MoviesMadeBeforehand() {
  std::vector<TestMovie> movies = kTestMovies;
  movies.push_back(kMovieWithoutRate);
  movies.insert(movies.end(), kOtherTestMovies.begin(), kOtherTestMovies.end());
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
         a.header_counts_frames == b.header_counts_frames && same(a.times, b.times) &&
         a.audio_seconds == b.audio_seconds;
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
  const std::string frame_seconds =
      std::to_string(double(movie.frames) * double(movie.rate_denominator) / double(movie.rate_numerator));
  const std::string seconds = movie.audio_seconds ? std::to_string(movie.audio_seconds) : frame_seconds;
  const std::string size = std::to_string(movie.width) + "x" + std::to_string(movie.height);
  // A tone that outlasts the frames: the pictures end by their own duration,
  // as -frames:v would end the whole movie.
  const std::string pictures = "testsrc2=size=" + size + ":rate=" + movie.rate +
                               (movie.audio_seconds ? ":duration=" + frame_seconds : std::string());
  std::vector<std::string> args = {"ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error",
                                   "-y",     "-f",           "lavfi",    "-i",        pictures};
  if (movie.audio_codec) {
    args.insert(args.end(), {"-f", "lavfi", "-i",
                             std::string("sine=frequency=") + kToneHertz + ":sample_rate=" + kAudioSampleRate +
                                 ":duration=" + seconds});
  }
  if (!movie.audio_seconds) args.insert(args.end(), {"-frames:v", std::to_string(movie.frames)});
  args.insert(args.end(), {"-c:v", movie.video_codec, "-g", kKeyframeInterval, "-pix_fmt", "yuv420p"});
  if (movie.times) args.insert(args.end(), {"-vf", std::string("setpts='") + movie.times + "'", "-fps_mode", "vfr"});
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
