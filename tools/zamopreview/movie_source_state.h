// What a movie source holds: shared by its files (movie_source.cpp opens it
// and holds its sound, movie_source_decode.cpp decodes and counts the
// frames, movie_source_seek.cpp indexes and seeks), private to them.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <stdint.h>

#include <set>
#include <string>
#include <vector>

#include "ffmpeg_shared.h"
#include "movie_source.h"
#include "tools/common/movie/movie_reader.h"

namespace zamo::zamopreview {

struct MovieSource {
  std::string movie;
  std::string* error;          // the caller's
  const FileIo* io = nullptr;  // the caller's, what the movie is read through
  uint32_t bits = 32;
  bool audio_asked = false;
  uint32_t audio_rate_asked = 0;
  int64_t info_frames = 0;  // the movie reader's count

  MovieFile* file = nullptr;
  AVFormatContext* format = nullptr;  // the movie's
  int video_stream = -1;
  AVCodecContext* video = nullptr;
  SwsContext* scaler = nullptr;
  int scaled_width = 0, scaled_height = 0;  // of the frames `scaler` converts
  AVPixelFormat scaled_format = AV_PIX_FMT_NONE;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;  // the last frame decoded whole, which a damaged frame repeats
  bool demux_done = false;   // every packet read; the decoders are flushed
  bool video_done = false;   // the video decoder gave its last frame

  // A damaged frame keeps its number: the frames are counted by their
  // packets, and a packet whose frame doesn't come repeats the last frame
  // decoded whole. Where every video packet has a presentation time, a
  // frame missing is one whose time never comes out of the decoder, found
  // when a later one does (a decoder may drop a damaged frame silently);
  // where not, each error of the decoder stands for one frame, and the
  // packets left over at the end for the rest.
  AVFrame* decoded = nullptr;  // decoded, waiting behind the repeats owed before it
  bool decoded_waiting = false;
  bool have_picture = false;  // `frame` holds a picture
  bool repeat = false;        // the current frame repeats `frame`
  int64_t repeats_owed = 0;
  bool timed = true;               // every video packet sent so far had a presentation time
  std::multiset<int64_t> pending;  // the times of the packets sent whose frames haven't come
  int64_t sent = 0, given = 0;     // video packets sent, frames given, since the start or the seek
  int64_t last_time = INT64_MIN;   // of the last frame decoded
  int errors_in_a_row = 0;
  std::set<int64_t> damaged;  // the numbers of the frames repeated
  int64_t good_number = 0;    // the number of `frame`
  double good_time = 0;
  // The frame in the buffer's format, the movie's width x height, for
  // ConvertMovieFrame alone: made at its first call.
  std::vector<uint8_t> frame_pixels;
  int64_t frame_number = 0;
  double frame_time = 0;

  int audio_stream = -1;
  AVCodecContext* audio = nullptr;
  SwrContext* resampler = nullptr;
  AVFrame* audio_frame = nullptr;
  uint32_t audio_rate = 0, audio_channels = 0;
  std::string audio_fault;  // why the movie's audio is left out; empty: it is in
  MovieAudioSink audio_sink = nullptr;
  void* audio_context = nullptr;
  bool audio_sink_failed = false;
  std::vector<int16_t> audio_held;  // interleaved, from audio_start on
  size_t audio_start = 0;
  // The number, counted from the movie's start at audio_rate, of the first
  // sample held (audio_held[audio_start]); < 0: none held yet. Counted in
  // samples, as timestamps of a millisecond would shift a cut by a sample or two.
  int64_t audio_first_sample = -1;

  // The video's presentation times in order, frame n's at [n - 1], and its
  // key frames', made at the first seek; `indexed` false: not made yet.
  bool indexed = false;
  bool index_usable = false;  // every video packet had a time, each one its own
  std::vector<int64_t> frame_times;
  std::vector<int64_t> key_times;
};

// Sets the error; false.
bool Fail(MovieSource* m, const std::string& error);
// The decoded audio packet's samples held (or handed to the sink); null: the decoder's end.
void DecodeAudio(MovieSource* m, const AVPacket* packet);
// The counting of frames by their packets, anew from wherever the demuxer now stands.
void ResetFrameCount(MovieSource* m);
// Makes the next frame the current one, unnumbered (movie_source_decode.cpp).
bool DecodeVideoFrame(MovieSource* m);
// Makes the frame decoded (or repeated) frame `number`.
void NumberFrame(MovieSource* m, int64_t number);
// Counts the current frame among the damaged ones when it is a repeat.
void CountDamage(MovieSource* m);
// Drops the held audio before `time` (seconds): what a seek passes over.
void DropAudioBefore(MovieSource* m, double time);

}  // namespace zamo::zamopreview
