// The movie source's decoding: the next frame, counted by its packets (a
// damaged one repeating the last decoded whole), its time and its pixels.
#include <string.h>

#include <algorithm>

#include "ffmpeg_shared.h"
#include "movie_source_state.h"

namespace zamo::zamopreview {

namespace {

// Errors from the decoder in a row, without a frame or a packet between,
// after which the movie can't be decoded further: a decoder that fails on
// every call would otherwise be asked without end.
const int kMostErrorsInARow = 64;

// A bgr0 pixel as a little-endian word without its top byte.
const uint32_t kLowThreeBytes = 0x00FFFFFF;

// Sets the top byte of every 32-bit pixel to 0, as the software's bgr0 has it.
void ClearTopBytes(uint8_t* pixels, size_t bytes) {
  // A word at a time, which the compiler makes a few vector operations per
  // row; byte by byte it stored each fourth byte alone. Both builds run on
  // little-endian x86, where the top byte is the word's high byte.
  for (size_t i = 0; i + 4 <= bytes; i += 4) {
    uint32_t pixel;
    memcpy(&pixel, pixels + i, 4);
    pixel &= kLowThreeBytes;
    memcpy(pixels + i, &pixel, 4);
  }
}

// The decoded frame made the current one.
void TakeDecoded(MovieSource* m) {
  av_frame_unref(m->frame);
  av_frame_move_ref(m->frame, m->decoded);
  m->have_picture = true;
  m->repeat = false;
  ++m->given;
}

// Puts the frame just decoded behind the frames found missing before it.
// False when it comes too late: its place was given to a repeat.
bool PlaceDecoded(MovieSource* m) {
  const int64_t time = m->decoded->pts;
  if (m->timed && time != AV_NOPTS_VALUE) {
    if (time <= m->last_time) return false;
    int64_t missing = 0;
    while (!m->pending.empty() && *m->pending.begin() < time) {
      m->pending.erase(m->pending.begin());
      ++missing;
    }
    const auto own = m->pending.find(time);
    if (own != m->pending.end()) m->pending.erase(own);
    m->last_time = time;
    m->repeats_owed += missing;
  }
  m->decoded_waiting = true;
  return true;
}

// The decoder's frames all out: the packets whose frames never came repeat
// the last frame at the end.
void EndOfVideo(MovieSource* m) {
  m->repeats_owed += m->timed ? int64_t(m->pending.size()) : std::max<int64_t>(0, m->sent - m->given);
  m->pending.clear();
  m->video_done = true;
}

void SendVideoPacket(MovieSource* m) {
  // A packet the demuxer marks to be dropped (before an edit's start) has no frame.
  if (!(m->packet->flags & AV_PKT_FLAG_DISCARD)) {
    ++m->sent;
    if (m->packet->pts == AV_NOPTS_VALUE) {
      m->timed = false;
      m->pending.clear();
    } else if (m->timed) {
      m->pending.insert(m->packet->pts);
    }
  }
  const int sent = avcodec_send_packet(m->video, m->packet);
  av_packet_unref(m->packet);
  // A damaged packet costs its frame alone, as a player shows the rest.
  if (sent < 0 && sent != AVERROR(EAGAIN) && !m->timed) ++m->repeats_owed;
}

}  // namespace

// Makes the next frame the current one: a frame decoded into m->frame, or
// (m->repeat) one whose data doesn't decode, shown as m->frame again.
// Reads packets as the decoder needs them and decodes the audio packets
// met on the way.
bool DecodeVideoFrame(MovieSource* m) {
  for (;;) {
    if (m->audio_sink_failed) return false;
    if (m->repeats_owed > 0) {
      --m->repeats_owed;
      m->repeat = true;
      ++m->given;
      return true;
    }
    if (m->decoded_waiting) {
      m->decoded_waiting = false;
      TakeDecoded(m);
      return true;
    }
    if (m->video_done) return false;
    av_frame_unref(m->decoded);
    const int received = avcodec_receive_frame(m->video, m->decoded);
    if (received >= 0) {
      m->errors_in_a_row = 0;
      PlaceDecoded(m);
      continue;
    }
    if (received == AVERROR_EOF) {
      EndOfVideo(m);
      continue;
    }
    if (received == AVERROR(ENOMEM)) {
      EndOfVideo(m);
      return Fail(m, m->movie + ": not enough memory to decode frame " + std::to_string(m->given + 1));
    }
    if (received != AVERROR(EAGAIN)) {
      // The frame's data is damaged: it costs that frame alone.
      if (++m->errors_in_a_row > kMostErrorsInARow) {
        EndOfVideo(m);
        return Fail(m, m->movie + ": can't be decoded further: " + AvError(received));
      }
      if (!m->timed) ++m->repeats_owed;
      continue;
    }
    m->errors_in_a_row = 0;
    const int read = av_read_frame(m->format, m->packet);
    // A demuxer that lost its sync (MPEG-TS in a zero tail) reads on; the
    // movie's data end ends it.
    if (read == AVERROR(EAGAIN)) continue;
    if (read < 0) {
      if (read != AVERROR_EOF) *m->error = m->movie + ": can't be read further: " + AvError(read);
      m->demux_done = true;
      avcodec_send_packet(m->video, nullptr);
      DecodeAudio(m, nullptr);
      continue;
    }
    if (m->packet->stream_index == m->video_stream) {
      SendVideoPacket(m);
    } else {
      if (m->packet->stream_index == m->audio_stream) DecodeAudio(m, m->packet);
      av_packet_unref(m->packet);
    }
  }
}

namespace {

double FrameTime(const MovieSource* m) {
  const AVStream* stream = m->format->streams[m->video_stream];
  if (m->repeat) {
    // A frame repeated stands where its own would have: a frame's time on from the last one decoded.
    const AVRational rate = av_guess_frame_rate(m->format, const_cast<AVStream*>(stream), nullptr);
    return m->good_time + (rate.num ? double(m->frame_number - m->good_number) * rate.den / rate.num : 0);
  }
  if (m->frame->best_effort_timestamp == AV_NOPTS_VALUE) {
    const AVRational rate = av_guess_frame_rate(m->format, const_cast<AVStream*>(stream), nullptr);
    return rate.num ? double(m->frame_number - 1) * rate.den / rate.num : 0;
  }
  const int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
  return double(m->frame->best_effort_timestamp - start) * av_q2d(stream->time_base);
}

}  // namespace

// Makes the frame decoded (or repeated) frame `number`.
void NumberFrame(MovieSource* m, int64_t number) {
  m->frame_number = number;
  m->frame_time = FrameTime(m);
  if (m->repeat) return;
  m->good_number = number;
  m->good_time = m->frame_time;
}

bool NextMovieFrame(MovieSource* m) {
  if (!DecodeVideoFrame(m)) return false;
  NumberFrame(m, m->frame_number + 1);
  CountDamage(m);
  return true;
}

void CountDamage(MovieSource* m) {
  if (m->repeat) m->damaged.insert(m->frame_number);
}

bool ConvertMovieFrameInto(MovieSource* m, uint8_t* pixels, size_t pitch) {
  const int width = m->video->width, height = m->video->height;
  const size_t row_bytes = size_t(uint32_t(width) * m->bits / 8);
  // Before any picture the movie's rectangle is black.
  if (!m->have_picture) {
    for (int y = 0; y < height; ++y) memset(pixels + size_t(y) * pitch, 0, row_bytes);
    return true;
  }
  const AVPixelFormat target = m->bits == 16 ? AV_PIX_FMT_RGB565LE : AV_PIX_FMT_BGR0;
  const AVPixelFormat format = static_cast<AVPixelFormat>(m->frame->format);
  // A movie may change its frames' size or format part way.
  if (!m->scaler || m->scaled_width != m->frame->width || m->scaled_height != m->frame->height ||
      m->scaled_format != format) {
    sws_freeContext(m->scaler);
    m->scaler = MakeScaler(m->frame->width, m->frame->height, format, width, height, target);
    m->scaled_width = m->frame->width;
    m->scaled_height = m->frame->height;
    m->scaled_format = format;
  }
  if (!m->scaler || !ScaleIntoRows(m->scaler, m->frame, pixels, int(pitch), width, height, target))
    return Fail(m, m->movie + ": its frames can't be converted");
  if (m->bits == 32)
    for (int y = 0; y < height; ++y) ClearTopBytes(pixels + size_t(y) * pitch, row_bytes);
  return true;
}

const uint8_t* ConvertMovieFrame(MovieSource* m) {
  if (m->frame_pixels.empty())
    m->frame_pixels.assign(size_t(m->video->width) * size_t(m->video->height) * m->bits / 8, 0);
  const size_t pitch = size_t(uint32_t(m->video->width) * m->bits / 8);
  return ConvertMovieFrameInto(m, m->frame_pixels.data(), pitch) ? m->frame_pixels.data() : nullptr;
}

}  // namespace zamo::zamopreview
