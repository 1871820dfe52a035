// The movie source's seeking: the index of the video's presentation times,
// made once, and a frame found from its key frame or from the start.
#include <math.h>

#include <algorithm>

#include "movie_source_state.h"

namespace zamo::zamopreview {

namespace {

// The most video packets indexed for seeking: some 20 hours at 60 frames a
// second. A movie with more is sought by decoding from its start.
const size_t kMaxIndexedFrames = 4320000;

// Back to the movie's start, with nothing decoded or held.

bool Rewind(MovieSource* m) {
  const int64_t start = m->format->start_time == AV_NOPTS_VALUE ? 0 : m->format->start_time;
  if (avformat_seek_file(m->format, -1, INT64_MIN, start, start, 0) < 0 &&
      av_seek_frame(m->format, m->video_stream, 0, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_BYTE) < 0)
    return Fail(m, m->movie + ": can't be read again from its start");
  avcodec_flush_buffers(m->video);
  if (m->audio) {
    avcodec_flush_buffers(m->audio);
    swr_close(m->resampler);
    swr_init(m->resampler);
  }
  m->demux_done = m->video_done = false;
  ResetFrameCount(m);
  m->frame_number = 0;
  m->frame_time = 0;
  m->audio_held.clear();
  m->audio_start = 0;
  m->audio_first_sample = -1;
  return true;
}

// The index of presentation times, read from every video packet without
// decoding, then back to where the source stood: its start.
bool MakeIndex(MovieSource* m) {
  if (!Rewind(m)) return false;
  m->indexed = true;
  m->index_usable = true;
  m->frame_times.clear();
  m->key_times.clear();
  while (m->index_usable && av_read_frame(m->format, m->packet) >= 0) {
    if (m->packet->stream_index == m->video_stream) {
      if (m->packet->pts == AV_NOPTS_VALUE || m->frame_times.size() >= kMaxIndexedFrames) {
        m->index_usable = false;
      } else {
        m->frame_times.push_back(m->packet->pts);
        if (m->packet->flags & AV_PKT_FLAG_KEY) m->key_times.push_back(m->packet->pts);
      }
    }
    av_packet_unref(m->packet);
  }
  std::sort(m->frame_times.begin(), m->frame_times.end());
  std::sort(m->key_times.begin(), m->key_times.end());
  // Two frames of one time could not be told apart.
  if (std::adjacent_find(m->frame_times.begin(), m->frame_times.end()) != m->frame_times.end() || m->key_times.empty())
    m->index_usable = false;
  if (!m->index_usable) {
    m->frame_times.clear();
    m->key_times.clear();
  }
  return Rewind(m);
}

// The number of the decoded frame by its time; 0 when the index has no such time.
int64_t IndexedNumber(const MovieSource* m) {
  const int64_t time = m->frame->best_effort_timestamp;
  const auto at = std::lower_bound(m->frame_times.begin(), m->frame_times.end(), time);
  return at != m->frame_times.end() && *at == time ? int64_t(at - m->frame_times.begin()) + 1 : 0;
}

// Leaves frame `frame` decoded in m->frame, counted from the movie's start.
bool DecodeFromStart(MovieSource* m, int64_t frame) {
  if (!Rewind(m)) return false;
  for (int64_t number = 1; DecodeVideoFrame(m); ++number) {
    if (number == frame) return true;
    // The audio of the frames passed over goes as they go, so a seek far
    // into a long movie holds no more than a frame's worth.
    NumberFrame(m, number);
    DropAudioBefore(m, m->frame_time);
  }
  return false;
}

// Leaves frame `frame` decoded in m->frame: from the last key frame at or
// before it, each frame decoded after it numbered by its time. False when
// no frame of that number comes, or one comes that the index lacks: the
// movie is then decoded from its start.
bool DecodeFromKeyFrame(MovieSource* m, int64_t frame) {
  const int64_t target = m->frame_times[size_t(frame - 1)];
  auto key = std::upper_bound(m->key_times.begin(), m->key_times.end(), target);
  if (key != m->key_times.begin()) --key;
  if (!Rewind(m)) return false;
  if (*key != m->frame_times.front() && av_seek_frame(m->format, m->video_stream, *key, AVSEEK_FLAG_BACKWARD) < 0)
    return DecodeFromStart(m, frame);
  avcodec_flush_buffers(m->video);
  ResetFrameCount(m);
  if (m->audio) avcodec_flush_buffers(m->audio);
  while (DecodeVideoFrame(m)) {
    const int64_t number = m->repeat ? m->frame_number + 1 : IndexedNumber(m);
    if (number == frame) return true;
    if (number == 0 || number > frame) return DecodeFromStart(m, frame);
    NumberFrame(m, number);
    DropAudioBefore(m, m->frame_time);
  }
  return false;
}

}  // namespace

// The counting of frames by their packets, anew from wherever the demuxer
// now stands.
void ResetFrameCount(MovieSource* m) {
  av_frame_unref(m->decoded);
  m->decoded_waiting = m->repeat = false;
  m->repeats_owed = 0;
  m->timed = true;
  m->pending.clear();
  m->sent = m->given = 0;
  m->last_time = INT64_MIN;
  m->errors_in_a_row = 0;
  m->have_picture = false;
  m->good_number = 0;
  m->good_time = 0;
}

// Drops the held audio before `time` (seconds): what a seek passes over.
void DropAudioBefore(MovieSource* m, double time) {
  const int64_t first = llround(time * m->audio_rate);
  if (!m->audio_channels || m->audio_first_sample < 0 || first <= m->audio_first_sample) return;
  const size_t held = m->audio_held.size() - m->audio_start;
  const size_t drop = std::min(held, size_t(first - m->audio_first_sample) * m->audio_channels);
  m->audio_held.erase(m->audio_held.begin(), m->audio_held.begin() + std::ptrdiff_t(m->audio_start + drop));
  m->audio_start = 0;
  m->audio_first_sample += int64_t(drop / m->audio_channels);
}

// The index of presentation times, read from every video packet without

bool SeekMovieSource(MovieSource* m, int64_t frame) {
  m->error->clear();
  if (frame < 1) return Fail(m, m->movie + ": there is no frame " + std::to_string(frame));
  if (!m->indexed && !MakeIndex(m)) return false;
  if (m->index_usable && int64_t(m->frame_times.size()) < frame)
    return Fail(m, m->movie + ": there is no frame " + std::to_string(frame));
  const bool found = m->index_usable ? DecodeFromKeyFrame(m, frame) : DecodeFromStart(m, frame);
  if (!found) {
    if (m->error->empty()) *m->error = m->movie + ": there is no frame " + std::to_string(frame);
    return false;
  }
  NumberFrame(m, frame);
  CountDamage(m);
  // The audio before the frame sought is not played.
  DropAudioBefore(m, m->frame_time);
  return true;
}

int64_t MovieSourceFrameCount(MovieSource* m) {
  if (!m->indexed && !MakeIndex(m)) return 0;
  return m->index_usable ? int64_t(m->frame_times.size()) : m->info_frames;
}

}  // namespace zamo::zamopreview
