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

#include "tools/common/formats/frame_rate.h"
#include "tools/common/io/file_io.h"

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
  int32_t width, height;               // pixels, as the decoder gives them; 0 when nothing says
  FrameRate rate;                      // the video stream's average frame rate; denominator 0 when it has none
  int64_t frames;                      // the frames the file holds: at least 1
  bool frames_counted;                 // true when `frames` came from counting packets, not from the header
  int64_t duration_ms;                 // the container's duration, else the streams'; 0 when nothing says
  std::vector<MovieAudioTrack> audio;  // in stream order
  // The movie's packets lie in the file's first `data_end` bytes; what
  // follows (a preallocated download's zeros) holds none. 0: not measured,
  // the demuxer's own index bounds its reading.
  uint64_t data_end;
  // Frames not evenly spaced: the largest distance in milliseconds between
  // a frame's time and the time `rate` gives it (the first frame's plus
  // (n - 1) / rate), and the frame (from 1) at that distance. Both 0 when
  // every frame lies within half a frame of its place, or the times aren't known.
  int64_t uneven_ms;
  int64_t uneven_frame;
};

// The most packets (of all streams) read to count a movie's frames: some
// 14 hours of a movie at 60 frames and 20 audio packets a second. A file
// that holds more is refused rather than read on without end.
const int64_t kMaxCountedPackets = 4000000;

// Counting stops after this many bytes (64 MiB, more than an uncompressed
// 4096 x 4096 frame) read without a packet: the rest of the file is taken
// to hold none, as a preallocated download's zero tail holds none.
const uint64_t kMaxBytesWithoutPacket = uint64_t(64) << 20;

// The refusal of a movie that holds no video frame ends with these words,
// after the movie's name: it is no movie to a tool, whatever else it holds.
const char kHoldsNoVideoFrames[] = " holds no video frames";

// Reads what the movie `path` holds, decoding nothing. The header's numbers
// are taken where they are whole; a stream whose header leaves its rate or
// size unknown (MPEG program and transport streams, raw MPEG-4, FLV) is
// probed as FFmpeg's own tools probe it, within their bounds; the size is
// the one the codec's headers in the first packets give, which the decoder
// gives. The frames are counted from the packets, up to the end of the data
// (kMaxBytesWithoutPacket), when the header has no count or one larger than
// the file's index holds. False with a one-line reason naming the file in
// `error`: it can't be opened, it is not a movie FFmpeg can read, it holds
// no video stream, "MOVIE holds no video frames", or counting its frames
// failed or passed kMaxCountedPackets. The file is opened, read and closed
// through `io`.
bool ReadMovieInfo(const FileIo& io, const std::string& path, MovieInfo& info, std::string& error);

// The same for the `size` bytes at `bytes`, which must stay as they are
// until it returns; `name` names them in `error`.
bool ReadMovieInfoFromMemory(const void* bytes, size_t size, const std::string& name, MovieInfo& info,
                             std::string& error);

// For a caller that decodes (the preview): the movie `path` opened through
// the tools' file rules, its header read (avformat_open_input) and nothing
// more; the caller may go on with avformat_find_stream_info and read its
// packets through MovieFormat(). `data_end` is MovieInfo's (0: the whole
// file): the demuxer reads nothing past it. Null with a one-line reason
// naming the file in `error` when it can't be opened or is not a movie
// FFmpeg can read. The file is read and closed through `io`, which must
// outlive the movie (until CloseMovie).
struct MovieFile;
MovieFile* OpenMovie(const FileIo& io, const std::string& path, uint64_t data_end, std::string& error);
AVFormatContext* MovieFormat(MovieFile* movie);
// Closes the movie and its file; null is allowed.
void CloseMovie(MovieFile* movie);

}  // namespace zamo
