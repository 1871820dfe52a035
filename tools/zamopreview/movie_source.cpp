// The movie source: the movie opened, its decoders, and its sound held or
// handed on as it is decoded.
#include <math.h>
#include <string.h>

#include <algorithm>
#include <new>

#include "movie_source_state.h"

namespace zamo::zamopreview {

namespace {

// At most this many channels go to the audio held: a preview plays on
// ordinary speakers, and every encoder of the outputs takes one or two.
const int kMaxAudioChannels = 2;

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
bool LeaveAudioOut(MovieSource* m, const std::string& why) {
  m->audio_fault = why;
  avcodec_free_context(&m->audio);
  swr_free(&m->resampler);
  m->audio_stream = -1;
  m->audio_rate = m->audio_channels = 0;
  return true;
}

bool OpenAudio(MovieSource* m) {
  m->audio_stream = av_find_best_stream(m->format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (m->audio_stream < 0) {
    m->audio_stream = -1;
    return true;
  }
  AVStream* stream = m->format->streams[m->audio_stream];
  m->audio = OpenDecoder(stream, false);
  if (!m->audio)
    return LeaveAudioOut(
        m, std::string("its audio (") + avcodec_get_name(stream->codecpar->codec_id) + ") can't be decoded");
  const int channels = m->audio->ch_layout.nb_channels > 1 ? kMaxAudioChannels : 1;
  m->audio_channels = static_cast<uint32_t>(channels);
  m->audio_rate = m->audio_rate_asked ? m->audio_rate_asked : static_cast<uint32_t>(m->audio->sample_rate);
  AVChannelLayout out_layout;
  av_channel_layout_default(&out_layout, channels);
  const int made = swr_alloc_set_opts2(&m->resampler, &out_layout, AV_SAMPLE_FMT_S16, static_cast<int>(m->audio_rate),
                                       &m->audio->ch_layout, m->audio->sample_fmt, m->audio->sample_rate, 0, nullptr);
  av_channel_layout_uninit(&out_layout);
  m->audio_frame = av_frame_alloc();
  if (!m->audio_frame) return Fail(m, m->movie + ": not enough memory to preview it");
  if (made < 0 || !m->resampler || swr_init(m->resampler) < 0)
    return LeaveAudioOut(
        m, std::string("its audio (") + avcodec_get_name(stream->codecpar->codec_id) + ") can't be converted");
  return true;
}

// The movie's container and its video decoder. False with `error`.
bool OpenVideo(MovieSource* m, const MovieInfo& info, std::string& error) {
  m->file = OpenMovie(*m->io, m->movie, info.data_end, error);
  m->format = m->file ? MovieFormat(m->file) : nullptr;
  if (!m->format) return false;
  if (avformat_find_stream_info(m->format, nullptr) < 0) {
    error = m->movie + ": not a movie FFmpeg can read";
    return false;
  }
  m->video_stream = av_find_best_stream(m->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (m->video_stream < 0) {
    error = m->movie + ": holds no video";
    return false;
  }
  m->video = OpenDecoder(m->format->streams[m->video_stream], true);
  if (!m->video) {
    error = m->movie + ": its video can't be decoded";
    return false;
  }
  return true;
}

}  // namespace

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

bool Fail(MovieSource* m, const std::string& error) {
  *m->error = error;
  return false;
}

namespace {

// The converted samples of the decoded audio frame, appended to what is held.
void HoldAudio(MovieSource* m, const AVFrame* decoded) {
  const int room = swr_get_out_samples(m->resampler, decoded ? decoded->nb_samples : 0);
  if (room <= 0) return;
  const size_t held = m->audio_held.size();
  m->audio_held.resize(held + size_t(room) * m->audio_channels);
  uint8_t* out = reinterpret_cast<uint8_t*>(m->audio_held.data() + held);
  const int got =
      swr_convert(m->resampler, &out, room, decoded ? const_cast<const uint8_t**>(decoded->extended_data) : nullptr,
                  decoded ? decoded->nb_samples : 0);
  m->audio_held.resize(held + size_t(got > 0 ? got : 0) * m->audio_channels);
  if (m->audio_first_sample < 0 && decoded && decoded->best_effort_timestamp != AV_NOPTS_VALUE) {
    const AVStream* stream = m->format->streams[m->audio_stream];
    const int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    m->audio_first_sample =
        llround(double(decoded->best_effort_timestamp - start) * av_q2d(stream->time_base) * m->audio_rate);
  }
  if (!m->audio_sink || m->audio_sink_failed) return;
  // Handed on as decoded, so that what the demuxer gives after the last
  // frame (an hour of sound, say) is never held whole.
  const size_t frames = (m->audio_held.size() - m->audio_start) / m->audio_channels;
  if (frames && !m->audio_sink(m->audio_context, m->audio_held.data() + m->audio_start, frames, *m->error))
    m->audio_sink_failed = true;
  m->audio_held.clear();
  m->audio_start = 0;
}

}  // namespace

void DecodeAudio(MovieSource* m, const AVPacket* packet) {
  if (!m->audio || !m->audio_asked) return;
  if (avcodec_send_packet(m->audio, packet) < 0) return;
  while (avcodec_receive_frame(m->audio, m->audio_frame) >= 0) {
    HoldAudio(m, m->audio_frame);
    av_frame_unref(m->audio_frame);
  }
  if (!packet) HoldAudio(m, nullptr);
}

MovieSource* OpenMovieSource(const MovieSourceOptions& options, std::string& error) {
  MovieSource* m = new (std::nothrow) MovieSource();
  if (!m) {
    error = options.movie + ": not enough memory to preview it";
    return nullptr;
  }
  m->movie = options.movie;
  m->error = options.error;
  m->io = options.io;
  m->bits = options.bits;
  m->audio_asked = options.audio;
  m->audio_rate_asked = options.audio_rate;
  m->info_frames = options.info->frames;
  bool ok = OpenVideo(m, *options.info, error);
  if (ok && options.audio && !OpenAudio(m)) {
    error = *m->error;
    ok = false;
  }
  if (ok) {
    m->packet = av_packet_alloc();
    m->frame = av_frame_alloc();
    m->decoded = av_frame_alloc();
    ok = m->packet && m->frame && m->decoded;
    if (!ok) error = options.movie + ": not enough memory to preview it";
  }
  if (!ok) {
    CloseMovieSource(m);
    return nullptr;
  }
  return m;
}

void CloseMovieSource(MovieSource* m) {
  if (!m) return;
  sws_freeContext(m->scaler);
  swr_free(&m->resampler);
  av_frame_free(&m->frame);
  av_frame_free(&m->decoded);
  av_frame_free(&m->audio_frame);
  av_packet_free(&m->packet);
  avcodec_free_context(&m->video);
  avcodec_free_context(&m->audio);
  CloseMovie(m->file);
  delete m;
}

uint32_t MovieSourceWidth(const MovieSource* m) { return uint32_t(m->video->width); }
uint32_t MovieSourceHeight(const MovieSource* m) { return uint32_t(m->video->height); }

FrameRate MovieSourceRate(const MovieSource* m) {
  const AVRational rate = av_guess_frame_rate(m->format, m->format->streams[m->video_stream], nullptr);
  return FrameRate{rate.num, rate.den};
}

int64_t MovieSourceFrame(const MovieSource* m) { return m->frame_number; }
double MovieSourceFrameTime(const MovieSource* m) { return m->frame_time; }

std::vector<int64_t> MovieSourceDamagedFrames(const MovieSource* m) {
  return std::vector<int64_t>(m->damaged.begin(), m->damaged.end());
}

uint32_t MovieSourceAudioRate(const MovieSource* m) { return m->audio_rate; }
uint32_t MovieSourceAudioChannels(const MovieSource* m) { return m->audio_channels; }
const std::string& MovieSourceAudioFault(const MovieSource* m) { return m->audio_fault; }

void SetMovieAudioSink(MovieSource* m, MovieAudioSink sink, void* context) {
  m->audio_sink = sink;
  m->audio_context = context;
}

size_t TakeMovieAudio(MovieSource* m, int16_t* samples, size_t max_frames) {
  if (!m->audio_channels) return 0;
  const size_t held_frames = (m->audio_held.size() - m->audio_start) / m->audio_channels;
  const size_t frames = std::min(held_frames, max_frames);
  const size_t count = frames * m->audio_channels;
  if (count == 0) return 0;
  memcpy(samples, m->audio_held.data() + m->audio_start, count * sizeof(int16_t));
  m->audio_start += count;
  if (m->audio_first_sample >= 0) m->audio_first_sample += int64_t(frames);
  // What was taken goes once it is most of what is held, so holding stays cheap.
  if (m->audio_start * 2 > m->audio_held.size()) {
    m->audio_held.erase(m->audio_held.begin(), m->audio_held.begin() + std::ptrdiff_t(m->audio_start));
    m->audio_start = 0;
  }
  return frames;
}

}  // namespace zamo::zamopreview
