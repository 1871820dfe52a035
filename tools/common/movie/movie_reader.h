// What a movie holds, as the tools need it: its container and video codec,
// size, frame rate, frame count and audio tracks, read by FFmpeg's demuxers
// from the movie's content (never its name's extension).
//
// The file is opened by the tools' file layer, as every input is (a regular
// file only, never waiting on a pipe, wide names on Windows), without the
// size cap of the inputs read whole; FFmpeg reads it through callbacks and
// may open nothing else (a playlist's or a reference's other files are
// refused). FFmpeg's own log is silenced: the reader's errors are one line
// each, naming the file.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "frame_rate.h"

struct AVFormatContext;

namespace zamo {

struct MovieAudioTrack {
  int stream_index;   // FFmpeg's stream index
  std::string codec;  // FFmpeg's codec name, e.g. "vorbis"
  int sample_rate;    // samples a second; 0 when the header doesn't say
  int channels;       // 0 when the header doesn't say
};

struct MovieInfo {
  std::string format;                  // the demuxer's name, e.g. "matroska,webm"
  std::string video_codec;             // FFmpeg's codec name, e.g. "ffv1"
  int video_stream;                    // FFmpeg's stream index of the first video stream
  int32_t width, height;               // pixels; 0 when the header doesn't say
  FrameRate rate;                      // the video stream's average frame rate; denominator 0 when it has none
  int64_t frames;                      // the header's frame count when it has one, else the video packets counted
  bool frames_counted;                 // true when `frames` came from counting packets
  int64_t duration_ms;                 // the container's duration, else the streams'; 0 when nothing says
  std::vector<MovieAudioTrack> audio;  // in stream order
};

// The most packets (of all streams) read to count a movie's frames: some
// 14 hours of a movie at 60 frames and 20 audio packets a second. A file
// that holds more is refused rather than read on without end.
const int64_t kMaxCountedPackets = 4000000;

// Reads what the movie `path` holds. Opening, reading the rate and counting
// frames decode nothing. False with a one-line reason naming the file in
// `error`: it can't be opened, it is not a movie FFmpeg can read, it holds
// no video stream, or counting its frames failed or passed
// kMaxCountedPackets.
bool ReadMovieInfo(const std::string& path, MovieInfo& info, std::string& error);

// The same for the `size` bytes at `bytes`, which must stay as they are
// until it returns; `name` names them in `error`.
bool ReadMovieInfoFromMemory(const void* bytes, size_t size, const std::string& name, MovieInfo& info,
                             std::string& error);

// For a caller that decodes (the preview): the movie `path` opened through
// the tools' file rules, its header read (avformat_open_input) and nothing
// more; the caller may go on with avformat_find_stream_info and read its
// packets through MovieFormat(). Null with a one-line reason naming the file
// in `error` when it can't be opened or is not a movie FFmpeg can read.
struct MovieFile;
MovieFile* OpenMovie(const std::string& path, std::string& error);
AVFormatContext* MovieFormat(MovieFile* movie);
// Closes the movie and its file; null is allowed.
void CloseMovie(MovieFile* movie);

}  // namespace zamo
