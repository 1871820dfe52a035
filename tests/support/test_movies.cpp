// The table of test movies and the ffmpeg command line that makes each.
#include "test_movies.h"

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

bool MakeTestMovie(const TestMovie& movie, const std::string& dir, std::string& path, std::string& error,
                   const std::string& file_name) {
  path = dir + "/" + (file_name.empty() ? std::string(movie.name) : file_name);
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
