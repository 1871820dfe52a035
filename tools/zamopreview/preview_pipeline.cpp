// The frame pipeline: decode, the overlay's copy call, paint.
#include "preview_pipeline.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <math.h>
#include <string.h>

#include <algorithm>
#include <new>
#include <set>
#include <utility>
#include <vector>

#include "overlay/overlay.h"
#include "tools/common/font/font_face.h"
#include "tools/common/io/file_platform.h"
#include "tools/common/movie/movie_reader.h"
#include "zamopreview_internal.h"

namespace zamo::zamopreview {

namespace {

// 32-bit words of the movie record handed to the copy call: enough to hold
// the frame number's word.
const size_t kMovieRecordWords = kMovieFrameWordIndex + 1;

// At most this many channels go to the audio held: a preview plays on
// ordinary speakers, and every encoder of the outputs takes one or two.
const int kMaxAudioChannels = 2;

// swscale's flags for every conversion of a frame into the buffer: with the
// bit-exact and accurate rounding the host and Windows builds give the same
// bytes.
const int kPreviewScaleFlags = SWS_BILINEAR | SWS_ACCURATE_RND | SWS_BITEXACT;

// Errors from the decoder in a row, without a frame or a packet between,
// after which the movie can't be decoded further: a decoder that fails on
// every call would otherwise be asked without end.
const int kMostErrorsInARow = 64;

// The most video packets indexed for seeking: some 20 hours at 60 frames a
// second. A movie with more is sought by decoding from its start.
const size_t kMaxIndexedFrames = 4320000;

}  // namespace

struct PreviewPipeline {
  PipelineOptions options;
  std::string error;

  MovieFile* movie = nullptr;
  AVFormatContext* format = nullptr;  // the movie's
  int video_stream = -1;
  AVCodecContext* video = nullptr;
  SwsContext* scaler = nullptr;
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
  std::vector<uint8_t> frame_pixels;  // the frame in the buffer's format, movie_width x movie_height
  int64_t frame_number = 0;
  double frame_time = 0;

  int audio_stream = -1;
  AVCodecContext* audio = nullptr;
  SwrContext* resampler = nullptr;
  AVFrame* audio_frame = nullptr;
  uint32_t audio_rate = 0, audio_channels = 0;
  std::string audio_fault;  // why the movie's audio is left out; empty: it is in
  PipelineAudioSink audio_sink = nullptr;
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

  // The subtitles as read at the open or the last reload: a seek replays
  // them without reading the file again.
  PreviewMovie facts;  // what the movie reader says of the movie, for a conversion
  PreviewCues cues;
  overlay::OverlayState* overlay = nullptr;
  uint32_t movie_record[kMovieRecordWords];
  std::vector<uint8_t> buffer;
  PipelineGeometry geometry;
};

namespace {

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

bool Fail(PreviewPipeline* p, const std::string& error) {
  p->error = error;
  return false;
}

AVCodecContext* OpenDecoder(AVStream* stream, bool simple_idct) {
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec) return nullptr;
  AVCodecContext* context = avcodec_alloc_context3(codec);
  if (!context) return nullptr;
  AVDictionary* settings = nullptr;
  // The simple IDCT makes every build decode the same pixels: the others
  // pick code by the processor they run on. Threads don't change them (a
  // decoder gives the same frames on any number), so it takes them all.
  if (simple_idct) av_dict_set(&settings, "idct", "simple", 0);
  av_dict_set(&settings, "threads", "auto", 0);
  const bool ok =
      avcodec_parameters_to_context(context, stream->codecpar) >= 0 && avcodec_open2(context, codec, &settings) >= 0;
  av_dict_free(&settings);
  if (!ok) avcodec_free_context(&context);
  return context;
}

// The movie goes on without its audio, as a player without a sound device does.
bool LeaveAudioOut(PreviewPipeline* p, const std::string& why) {
  p->audio_fault = why;
  avcodec_free_context(&p->audio);
  swr_free(&p->resampler);
  p->audio_stream = -1;
  p->audio_rate = p->audio_channels = 0;
  return true;
}

bool OpenAudio(PreviewPipeline* p) {
  p->audio_stream = av_find_best_stream(p->format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (p->audio_stream < 0) {
    p->audio_stream = -1;
    return true;
  }
  AVStream* stream = p->format->streams[p->audio_stream];
  p->audio = OpenDecoder(stream, false);
  if (!p->audio)
    return LeaveAudioOut(
        p, std::string("its audio (") + avcodec_get_name(stream->codecpar->codec_id) + ") can't be decoded");
  const int channels = p->audio->ch_layout.nb_channels > 1 ? kMaxAudioChannels : 1;
  p->audio_channels = static_cast<uint32_t>(channels);
  p->audio_rate = p->options.audio_rate ? p->options.audio_rate : static_cast<uint32_t>(p->audio->sample_rate);
  AVChannelLayout out_layout;
  av_channel_layout_default(&out_layout, channels);
  const int made = swr_alloc_set_opts2(&p->resampler, &out_layout, AV_SAMPLE_FMT_S16, static_cast<int>(p->audio_rate),
                                       &p->audio->ch_layout, p->audio->sample_fmt, p->audio->sample_rate, 0, nullptr);
  av_channel_layout_uninit(&out_layout);
  p->audio_frame = av_frame_alloc();
  if (!p->audio_frame) return Fail(p, p->options.movie + ": not enough memory to preview it");
  if (made < 0 || !p->resampler || swr_init(p->resampler) < 0)
    return LeaveAudioOut(
        p, std::string("its audio (") + avcodec_get_name(stream->codecpar->codec_id) + ") can't be converted");
  return true;
}

// The converted samples of the decoded audio frame, appended to what is held.
void HoldAudio(PreviewPipeline* p, const AVFrame* decoded) {
  const int room = swr_get_out_samples(p->resampler, decoded ? decoded->nb_samples : 0);
  if (room <= 0) return;
  const size_t held = p->audio_held.size();
  p->audio_held.resize(held + size_t(room) * p->audio_channels);
  uint8_t* out = reinterpret_cast<uint8_t*>(p->audio_held.data() + held);
  const int got =
      swr_convert(p->resampler, &out, room, decoded ? const_cast<const uint8_t**>(decoded->extended_data) : nullptr,
                  decoded ? decoded->nb_samples : 0);
  p->audio_held.resize(held + size_t(got > 0 ? got : 0) * p->audio_channels);
  if (p->audio_first_sample < 0 && decoded && decoded->best_effort_timestamp != AV_NOPTS_VALUE) {
    const AVStream* stream = p->format->streams[p->audio_stream];
    const int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    p->audio_first_sample =
        llround(double(decoded->best_effort_timestamp - start) * av_q2d(stream->time_base) * p->audio_rate);
  }
  if (!p->audio_sink || p->audio_sink_failed) return;
  // Handed on as decoded, so that what the demuxer gives after the last
  // frame (an hour of sound, say) is never held whole.
  const size_t frames = (p->audio_held.size() - p->audio_start) / p->audio_channels;
  if (frames && !p->audio_sink(p->audio_context, p->audio_held.data() + p->audio_start, frames, p->error))
    p->audio_sink_failed = true;
  p->audio_held.clear();
  p->audio_start = 0;
}

void DecodeAudio(PreviewPipeline* p, const AVPacket* packet) {
  if (!p->audio || !p->options.audio) return;
  if (avcodec_send_packet(p->audio, packet) < 0) return;
  while (avcodec_receive_frame(p->audio, p->audio_frame) >= 0) {
    HoldAudio(p, p->audio_frame);
    av_frame_unref(p->audio_frame);
  }
  if (!packet) HoldAudio(p, nullptr);
}

// The decoded frame made the current one.
void TakeDecoded(PreviewPipeline* p) {
  av_frame_unref(p->frame);
  av_frame_move_ref(p->frame, p->decoded);
  p->have_picture = true;
  p->repeat = false;
  ++p->given;
}

// Puts the frame just decoded behind the frames found missing before it.
// False when it comes too late: its place was given to a repeat.
bool PlaceDecoded(PreviewPipeline* p) {
  const int64_t time = p->decoded->pts;
  if (p->timed && time != AV_NOPTS_VALUE) {
    if (time <= p->last_time) return false;
    int64_t missing = 0;
    while (!p->pending.empty() && *p->pending.begin() < time) {
      p->pending.erase(p->pending.begin());
      ++missing;
    }
    const auto own = p->pending.find(time);
    if (own != p->pending.end()) p->pending.erase(own);
    p->last_time = time;
    p->repeats_owed += missing;
  }
  p->decoded_waiting = true;
  return true;
}

// The decoder's frames all out: the packets whose frames never came repeat
// the last frame at the end.
void EndOfVideo(PreviewPipeline* p) {
  p->repeats_owed += p->timed ? int64_t(p->pending.size()) : std::max<int64_t>(0, p->sent - p->given);
  p->pending.clear();
  p->video_done = true;
}

void SendVideoPacket(PreviewPipeline* p) {
  // A packet the demuxer marks to be dropped (before an edit's start) has no frame.
  if (!(p->packet->flags & AV_PKT_FLAG_DISCARD)) {
    ++p->sent;
    if (p->packet->pts == AV_NOPTS_VALUE) {
      p->timed = false;
      p->pending.clear();
    } else if (p->timed) {
      p->pending.insert(p->packet->pts);
    }
  }
  const int sent = avcodec_send_packet(p->video, p->packet);
  av_packet_unref(p->packet);
  // A damaged packet costs its frame alone, as a player shows the rest.
  if (sent < 0 && sent != AVERROR(EAGAIN) && !p->timed) ++p->repeats_owed;
}

// Makes the next frame the current one: a frame decoded into p->frame, or
// (p->repeat) one whose data doesn't decode, shown as p->frame again.
// Reads packets as the decoder needs them and decodes the audio packets
// met on the way.
bool DecodeVideoFrame(PreviewPipeline* p) {
  for (;;) {
    if (p->audio_sink_failed) return false;
    if (p->repeats_owed > 0) {
      --p->repeats_owed;
      p->repeat = true;
      ++p->given;
      return true;
    }
    if (p->decoded_waiting) {
      p->decoded_waiting = false;
      TakeDecoded(p);
      return true;
    }
    if (p->video_done) return false;
    av_frame_unref(p->decoded);
    const int received = avcodec_receive_frame(p->video, p->decoded);
    if (received >= 0) {
      p->errors_in_a_row = 0;
      PlaceDecoded(p);
      continue;
    }
    if (received == AVERROR_EOF) {
      EndOfVideo(p);
      continue;
    }
    if (received == AVERROR(ENOMEM)) {
      EndOfVideo(p);
      return Fail(p, p->options.movie + ": not enough memory to decode frame " + std::to_string(p->given + 1));
    }
    if (received != AVERROR(EAGAIN)) {
      // The frame's data is damaged: it costs that frame alone.
      if (++p->errors_in_a_row > kMostErrorsInARow) {
        EndOfVideo(p);
        return Fail(p, p->options.movie + ": can't be decoded further: " + AvError(received));
      }
      if (!p->timed) ++p->repeats_owed;
      continue;
    }
    p->errors_in_a_row = 0;
    const int read = av_read_frame(p->format, p->packet);
    // A demuxer that lost its sync (MPEG-TS in a zero tail) reads on; the
    // movie's data end ends it.
    if (read == AVERROR(EAGAIN)) continue;
    if (read < 0) {
      if (read != AVERROR_EOF) p->error = p->options.movie + ": can't be read further: " + AvError(read);
      p->demux_done = true;
      avcodec_send_packet(p->video, nullptr);
      DecodeAudio(p, nullptr);
      continue;
    }
    if (p->packet->stream_index == p->video_stream) {
      SendVideoPacket(p);
    } else {
      if (p->packet->stream_index == p->audio_stream) DecodeAudio(p, p->packet);
      av_packet_unref(p->packet);
    }
  }
}

// The decoded frame converted into frame_pixels, in the buffer's format.
bool ConvertFrame(PreviewPipeline* p) {
  const PipelineGeometry& g = p->geometry;
  const AVPixelFormat target = g.bits == 16 ? AV_PIX_FMT_RGB565LE : AV_PIX_FMT_BGR0;
  p->scaler = sws_getCachedContext(p->scaler, p->frame->width, p->frame->height,
                                   static_cast<AVPixelFormat>(p->frame->format), int(g.movie_width),
                                   int(g.movie_height), target, kPreviewScaleFlags, nullptr, nullptr, nullptr);
  if (!p->scaler) return Fail(p, p->options.movie + ": its frames can't be converted");
  uint8_t* planes[4] = {p->frame_pixels.data(), nullptr, nullptr, nullptr};
  int strides[4] = {int(g.movie_width * g.bits / 8), 0, 0, 0};
  sws_scale(p->scaler, p->frame->data, p->frame->linesize, 0, p->frame->height, planes, strides);
  if (g.bits == 32) ClearTopBytes(p->frame_pixels.data(), p->frame_pixels.size());
  return true;
}

void RunOverlayCopy(PreviewPipeline* p) {
  p->movie_record[kMovieFrameWordIndex] = static_cast<uint32_t>(p->frame_number);
  overlay::OverlayCopy(*p->overlay, p->movie_record, p->buffer.data(), p->geometry.pitch, p->geometry.height);
}

void Paint(PreviewPipeline* p) { PasteFrame(p->geometry, p->frame_pixels.data(), p->buffer.data()); }

// The overlay as an open leaves it: font open, the run's cues, no layout.
bool OpenOverlay(PreviewPipeline* p, std::string& error) {
  overlay::OverlayOpen(*p->overlay, nullptr);
  if (!PutRunCues(*p->overlay, p->cues)) {
    error = p->cues.path + ": not enough memory for its cues";
    return false;
  }
  const overlay::CueTable* cues = overlay::OverlayCues(*p->overlay);
  if (cues && cues->count > 0 && !overlay::OverlayFontFace(*p->overlay)) {
    FileIdentity identity;
    const bool missing = InspectPath(overlay::OverlayFontPath(*p->overlay), identity) == kPathMissing;
    error =
        std::string(overlay::OverlayFontPath(*p->overlay)) + (missing ? ": not found" : ": cannot be opened as a font");
    return false;
  }
  return true;
}

// The counting of frames by their packets, anew from wherever the demuxer
// now stands.
void ResetFrameCount(PreviewPipeline* p) {
  av_frame_unref(p->decoded);
  p->decoded_waiting = p->repeat = false;
  p->repeats_owed = 0;
  p->timed = true;
  p->pending.clear();
  p->sent = p->given = 0;
  p->last_time = INT64_MIN;
  p->errors_in_a_row = 0;
  p->have_picture = false;
  p->good_number = 0;
  p->good_time = 0;
}

bool Rewind(PreviewPipeline* p) {
  const int64_t start = p->format->start_time == AV_NOPTS_VALUE ? 0 : p->format->start_time;
  if (avformat_seek_file(p->format, -1, INT64_MIN, start, start, 0) < 0 &&
      av_seek_frame(p->format, p->video_stream, 0, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_BYTE) < 0)
    return Fail(p, p->options.movie + ": can't be read again from its start");
  avcodec_flush_buffers(p->video);
  if (p->audio) {
    avcodec_flush_buffers(p->audio);
    swr_close(p->resampler);
    swr_init(p->resampler);
  }
  p->demux_done = p->video_done = false;
  ResetFrameCount(p);
  p->frame_number = 0;
  p->frame_time = 0;
  p->audio_held.clear();
  p->audio_start = 0;
  p->audio_first_sample = -1;
  return true;
}

double FrameTime(const PreviewPipeline* p) {
  const AVStream* stream = p->format->streams[p->video_stream];
  if (p->repeat) {
    // A frame repeated stands where its own would have: a frame's time on from the last one decoded.
    const AVRational rate = av_guess_frame_rate(p->format, const_cast<AVStream*>(stream), nullptr);
    return p->good_time + (rate.num ? double(p->frame_number - p->good_number) * rate.den / rate.num : 0);
  }
  if (p->frame->best_effort_timestamp == AV_NOPTS_VALUE) {
    const AVRational rate = av_guess_frame_rate(p->format, const_cast<AVStream*>(stream), nullptr);
    return rate.num ? double(p->frame_number - 1) * rate.den / rate.num : 0;
  }
  const int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
  return double(p->frame->best_effort_timestamp - start) * av_q2d(stream->time_base);
}

// Makes the frame decoded (or repeated) frame `number`.
void NumberFrame(PreviewPipeline* p, int64_t number) {
  p->frame_number = number;
  p->frame_time = FrameTime(p);
  if (p->repeat) return;
  p->good_number = number;
  p->good_time = p->frame_time;
}

// Drops the held audio before `time` (seconds): what a seek passes over.
void DropAudioBefore(PreviewPipeline* p, double time) {
  const int64_t first = llround(time * p->audio_rate);
  if (!p->audio_channels || p->audio_first_sample < 0 || first <= p->audio_first_sample) return;
  const size_t held = p->audio_held.size() - p->audio_start;
  const size_t drop = std::min(held, size_t(first - p->audio_first_sample) * p->audio_channels);
  p->audio_held.erase(p->audio_held.begin(), p->audio_held.begin() + std::ptrdiff_t(p->audio_start + drop));
  p->audio_start = 0;
  p->audio_first_sample += int64_t(drop / p->audio_channels);
}

// The index of presentation times, read from every video packet without
// decoding, then back to where the pipeline stood: its start.
bool MakeIndex(PreviewPipeline* p) {
  if (!Rewind(p)) return false;
  p->indexed = true;
  p->index_usable = true;
  p->frame_times.clear();
  p->key_times.clear();
  while (p->index_usable && av_read_frame(p->format, p->packet) >= 0) {
    if (p->packet->stream_index == p->video_stream) {
      if (p->packet->pts == AV_NOPTS_VALUE || p->frame_times.size() >= kMaxIndexedFrames) {
        p->index_usable = false;
      } else {
        p->frame_times.push_back(p->packet->pts);
        if (p->packet->flags & AV_PKT_FLAG_KEY) p->key_times.push_back(p->packet->pts);
      }
    }
    av_packet_unref(p->packet);
  }
  std::sort(p->frame_times.begin(), p->frame_times.end());
  std::sort(p->key_times.begin(), p->key_times.end());
  // Two frames of one time could not be told apart.
  if (std::adjacent_find(p->frame_times.begin(), p->frame_times.end()) != p->frame_times.end() || p->key_times.empty())
    p->index_usable = false;
  if (!p->index_usable) {
    p->frame_times.clear();
    p->key_times.clear();
  }
  return Rewind(p);
}

// The number of the decoded frame by its time; 0 when the index has no such time.
int64_t IndexedNumber(const PreviewPipeline* p) {
  const int64_t time = p->frame->best_effort_timestamp;
  const auto at = std::lower_bound(p->frame_times.begin(), p->frame_times.end(), time);
  return at != p->frame_times.end() && *at == time ? int64_t(at - p->frame_times.begin()) + 1 : 0;
}

// Leaves frame `frame` decoded in p->frame, counted from the movie's start.
bool DecodeFromStart(PreviewPipeline* p, int64_t frame) {
  if (!Rewind(p)) return false;
  for (int64_t number = 1; DecodeVideoFrame(p); ++number) {
    if (number == frame) return true;
    // The audio of the frames passed over goes as they go, so a seek far
    // into a long movie holds no more than a frame's worth.
    NumberFrame(p, number);
    DropAudioBefore(p, p->frame_time);
  }
  return false;
}

// Leaves frame `frame` decoded in p->frame: from the last key frame at or
// before it, each frame decoded after it numbered by its time. False when
// no frame of that number comes, or one comes that the index lacks: the
// movie is then decoded from its start.
bool DecodeFromKeyFrame(PreviewPipeline* p, int64_t frame) {
  const int64_t target = p->frame_times[size_t(frame - 1)];
  auto key = std::upper_bound(p->key_times.begin(), p->key_times.end(), target);
  if (key != p->key_times.begin()) --key;
  if (!Rewind(p)) return false;
  if (*key != p->frame_times.front() && av_seek_frame(p->format, p->video_stream, *key, AVSEEK_FLAG_BACKWARD) < 0)
    return DecodeFromStart(p, frame);
  avcodec_flush_buffers(p->video);
  ResetFrameCount(p);
  if (p->audio) avcodec_flush_buffers(p->audio);
  while (DecodeVideoFrame(p)) {
    const int64_t number = p->repeat ? p->frame_number + 1 : IndexedNumber(p);
    if (number == frame) return true;
    if (number == 0 || number > frame) return DecodeFromStart(p, frame);
    NumberFrame(p, number);
    DropAudioBefore(p, p->frame_time);
  }
  return false;
}

// The next frame after `frame` on which the overlay's schedule changes
// anything: the active cue stays until the first frame its end (compared
// as unsigned) is not above, and a cue starts only on the frame its start
// names. 0 when none comes.
uint32_t NextScheduleChange(const overlay::OverlayState& s, const std::vector<uint32_t>& starts, uint32_t frame) {
  const overlay::OverlayView view = overlay::ViewOverlay(s);
  if (view.cue) return std::max(frame + 1, static_cast<uint32_t>(view.cue->end_frame));
  const auto next = std::upper_bound(starts.begin(), starts.end(), frame);
  return next == starts.end() ? 0 : *next;
}

// The overlay as a straight run to the frame before `frame` leaves it: the
// schedule opened anew on the blank buffer, then the copy calls of the
// frames before, without their frames. Only the calls on which the schedule
// changes are made: on the others a straight run draws the same lines into
// the same pixels again. The overlay's drawing outside the movie's
// rectangle is then what the straight run left there (a cue is drawn from
// its start frame and cleared on its end frame); inside it, the frame paints
// over everything.
bool ReplaySchedule(PreviewPipeline* p, int64_t frame, std::string& error) {
  overlay::OverlayClose(*p->overlay);
  if (!OpenOverlay(p, error)) return false;
  std::fill(p->buffer.begin(), p->buffer.end(), 0);
  if (frame == 1) return true;
  std::vector<uint32_t> starts;
  if (const overlay::CueTable* cues = overlay::OverlayCues(*p->overlay))
    for (uint32_t i = 1; i <= cues->count; ++i) starts.push_back(static_cast<uint32_t>(cues->entries[i].start_frame));
  std::sort(starts.begin(), starts.end());
  p->frame_number = 1;
  RunOverlayCopy(p);
  for (;;) {
    const uint32_t next = NextScheduleChange(*p->overlay, starts, uint32_t(p->frame_number));
    if (next == 0 || int64_t(next) >= frame) return true;
    p->frame_number = next;
    RunOverlayCopy(p);
  }
}

}  // namespace

PipelineOptions DefaultPipelineOptions() {
  PipelineOptions options;
  options.code_page = nullptr;
  options.buffer_width = options.buffer_height = 0;
  options.at_given = false;
  options.at_x = options.at_y = 0;
  options.bits = 32;
  options.audio = true;
  options.audio_rate = 0;
  options.movie_info = nullptr;
  return options;
}

PreviewPipeline* OpenPipeline(const PipelineOptions& options, std::string& error) {
  PreviewPipeline* p = new (std::nothrow) PreviewPipeline();
  if (!p) {
    error = options.movie + ": not enough memory to preview it";
    return nullptr;
  }
  p->options = options;
  memset(p->movie_record, 0, sizeof p->movie_record);
  // The run's facts of the movie, read once: the frames it holds, where its
  // data ends (the demuxer reads nothing past it).
  MovieInfo read_info;
  const MovieInfo* info = options.movie_info;
  if (!info && ReadMovieInfo(options.movie, read_info, error)) info = &read_info;
  p->options.movie_info = nullptr;
  if (info) {
    p->facts = PreviewMovieOf(options.movie, *info);
    p->movie = OpenMovie(options.movie, info->data_end, error);
  }
  p->format = p->movie ? MovieFormat(p->movie) : nullptr;
  bool ok = p->format != nullptr;
  if (ok && avformat_find_stream_info(p->format, nullptr) < 0) {
    error = options.movie + ": not a movie FFmpeg can read";
    ok = false;
  }
  if (ok) {
    p->video_stream = av_find_best_stream(p->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (p->video_stream < 0) {
      error = options.movie + ": holds no video";
      ok = false;
    }
  }
  if (ok) {
    AVStream* stream = p->format->streams[p->video_stream];
    p->video = OpenDecoder(stream, true);
    if (!p->video) {
      error = options.movie + ": its video can't be decoded";
      ok = false;
    }
  }
  if (ok) {
    AVStream* stream = p->format->streams[p->video_stream];
    const AVRational rate = av_guess_frame_rate(p->format, stream, nullptr);
    ok = MakeGeometry(options, uint32_t(p->video->width), uint32_t(p->video->height), p->geometry, error);
    p->geometry.rate_numerator = rate.num;
    p->geometry.rate_denominator = rate.den;
    p->geometry.frame_count = info->frames;
  }
  if (ok && options.audio && !OpenAudio(p)) {
    error = p->error;
    ok = false;
  }
  if (ok) {
    p->packet = av_packet_alloc();
    p->frame = av_frame_alloc();
    p->decoded = av_frame_alloc();
    p->overlay = overlay::OverlayCreate();
    ok = p->packet && p->frame && p->decoded && p->overlay;
    if (!ok) error = options.movie + ": not enough memory to preview it";
  }
  if (ok) {
    p->buffer.assign(size_t(p->geometry.pitch) * p->geometry.height, 0);
    p->frame_pixels.assign(size_t(p->geometry.movie_width) * p->geometry.movie_height * p->geometry.bits / 8, 0);
    overlay::OverlayAttach(*p->overlay);
    if (!options.font.empty() && !overlay::OverlaySetFontPath(*p->overlay, options.font.c_str())) {
      error = options.font + ": the font's path is too long for the overlay";
      ok = false;
    }
  }
  if (ok) ok = LoadRunCues(options, p->facts, &p->cues, error);
  if (ok) {
    overlay::OverlaySetFaceOpener(*p->overlay, OpenFontFace);
    ok = OpenOverlay(p, error);
  }
  if (!ok) {
    ClosePipeline(p);
    return nullptr;
  }
  return p;
}

void ClosePipeline(PreviewPipeline* p) {
  if (!p) return;
  overlay::OverlayDestroy(p->overlay);
  sws_freeContext(p->scaler);
  swr_free(&p->resampler);
  av_frame_free(&p->frame);
  av_frame_free(&p->decoded);
  av_frame_free(&p->audio_frame);
  av_packet_free(&p->packet);
  avcodec_free_context(&p->video);
  avcodec_free_context(&p->audio);
  CloseMovie(p->movie);
  delete p;
}

// The current frame painted over the overlay's drawing: a repeated frame
// is the last one decoded whole, converted again (a seek may have passed
// it without converting); before any, the movie's rectangle stays black.
bool PaintCurrent(PreviewPipeline* p) {
  if (p->repeat) p->damaged.insert(p->frame_number);
  if (p->have_picture && !ConvertFrame(p)) return false;
  Paint(p);
  return true;
}

bool NextFrame(PreviewPipeline* p) {
  if (!DecodeVideoFrame(p)) return false;
  NumberFrame(p, p->frame_number + 1);
  // The order of the real chain: the overlay draws, then the frame is copied over it.
  RunOverlayCopy(p);
  return PaintCurrent(p);
}

bool SeekPipeline(PreviewPipeline* p, int64_t frame) {
  p->error.clear();
  if (frame < 1) return Fail(p, p->options.movie + ": there is no frame " + std::to_string(frame));
  if (!p->indexed && !MakeIndex(p)) return false;
  if (p->index_usable && int64_t(p->frame_times.size()) < frame)
    return Fail(p, p->options.movie + ": there is no frame " + std::to_string(frame));
  const bool found = p->index_usable ? DecodeFromKeyFrame(p, frame) : DecodeFromStart(p, frame);
  if (!found) {
    if (p->error.empty()) p->error = p->options.movie + ": there is no frame " + std::to_string(frame);
    return false;
  }
  std::string error;
  if (!ReplaySchedule(p, frame, error)) return Fail(p, error);
  NumberFrame(p, frame);
  RunOverlayCopy(p);
  if (!PaintCurrent(p)) return false;
  // The audio before the frame sought is not played.
  DropAudioBefore(p, p->frame_time);
  return true;
}

int64_t PipelineFrameCount(PreviewPipeline* p) {
  if (!p->indexed && !MakeIndex(p)) return 0;
  return p->index_usable ? int64_t(p->frame_times.size()) : p->geometry.frame_count;
}

const uint8_t* PipelineBuffer(const PreviewPipeline* p) { return p->buffer.data(); }
PipelineGeometry PipelineGeometryOf(const PreviewPipeline* p) { return p->geometry; }
int64_t PipelineFrame(const PreviewPipeline* p) { return p->frame_number; }
double PipelineFrameTime(const PreviewPipeline* p) { return p->frame_time; }

uint32_t PipelineCue(const PreviewPipeline* p) { return overlay::ViewOverlay(*p->overlay).active_cue; }

std::string PipelineCueText(const PreviewPipeline* p) {
  const overlay::OverlayView view = overlay::ViewOverlay(*p->overlay);
  return view.cue && view.cue->text ? view.cue->text : "";
}

std::string PipelineCueLines(const PreviewPipeline* p) {
  const overlay::OverlayView view = overlay::ViewOverlay(*p->overlay);
  std::string joined;
  for (uint32_t i = 0; i < view.line_count; ++i) joined += (i ? "\n" : "") + std::string(view.lines[i]);
  return joined;
}

uint32_t PipelineCueCount(const PreviewPipeline* p) {
  const overlay::CueTable* cues = overlay::OverlayCues(*p->overlay);
  return cues ? cues->count : 0;
}

bool PipelineCueFrames(const PreviewPipeline* p, uint32_t index, int32_t& start, int32_t& end) {
  const overlay::CueTable* cues = overlay::OverlayCues(*p->overlay);
  if (!cues || index < 1 || index > cues->count) return false;
  start = cues->entries[index].start_frame;
  end = cues->entries[index].end_frame;
  return true;
}

bool ReloadPipelineCues(PreviewPipeline* p, std::string& error) {
  // Read first, so that a file that can't be read leaves the run as it was.
  PreviewCues read;
  if (!LoadRunCues(p->options, p->facts, &read, error)) return false;
  p->cues = std::move(read);
  const int64_t current = p->frame_number;
  if (current == 0) {
    overlay::OverlayClose(*p->overlay);
    return OpenOverlay(p, error);
  }
  if (!SeekPipeline(p, current)) {
    error = p->error;
    return false;
  }
  return true;
}

std::vector<uint32_t> RunCueLines(const PreviewPipeline* p) {
  std::vector<uint32_t> lines(1, 0);
  lines.insert(lines.end(), p->cues.cue_lines.begin(), p->cues.cue_lines.end());
  return lines;
}

std::vector<int64_t> PipelineDamagedFrames(const PreviewPipeline* p) {
  return std::vector<int64_t>(p->damaged.begin(), p->damaged.end());
}

const std::string& PipelineAudioFault(const PreviewPipeline* p) { return p->audio_fault; }

void SetPipelineAudioSink(PreviewPipeline* p, PipelineAudioSink sink, void* context) {
  p->audio_sink = sink;
  p->audio_context = context;
}

uint32_t PipelineAudioRate(const PreviewPipeline* p) { return p->audio_rate; }
uint32_t PipelineAudioChannels(const PreviewPipeline* p) { return p->audio_channels; }

size_t TakeAudio(PreviewPipeline* p, int16_t* samples, size_t max_frames) {
  if (!p->audio_channels) return 0;
  const size_t held_frames = (p->audio_held.size() - p->audio_start) / p->audio_channels;
  const size_t frames = std::min(held_frames, max_frames);
  const size_t count = frames * p->audio_channels;
  if (count == 0) return 0;
  memcpy(samples, p->audio_held.data() + p->audio_start, count * sizeof(int16_t));
  p->audio_start += count;
  if (p->audio_first_sample >= 0) p->audio_first_sample += int64_t(frames);
  // What was taken goes once it is most of what is held, so holding stays cheap.
  if (p->audio_start * 2 > p->audio_held.size()) {
    p->audio_held.erase(p->audio_held.begin(), p->audio_held.begin() + std::ptrdiff_t(p->audio_start));
    p->audio_start = 0;
  }
  return frames;
}

const std::string& PipelineError(const PreviewPipeline* p) { return p->error; }

}  // namespace zamo::zamopreview
