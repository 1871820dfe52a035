// The movie writer of -o OUT: the buffer's frames and the sound encoded by
// FFmpeg's libraries as the kind's row says, and written as every output
// is, through a temporary file beside OUT, as it is made: a movie is too
// large to hold.
#include "movie_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <string.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include "ffmpeg_shared.h"
#include "tools/common/io/output_file.h"
#include "tools/common/png/destination_png.h"
#include "zamopreview_internal.h"

namespace zamo::zamopreview {

namespace {

// Bytes of the buffer between the muxer and the output file.
const int kIoBufferBytes = 65536;
// Sample frames of an audio frame for an encoder that takes any number.
const int kDefaultAudioFrameSamples = 4096;

// Frames copied out of the buffer and not yet encoded, at most: enough to
// keep the encoding thread busy while the next frames are made, few enough
// that a large buffer's frames stay a small part of the memory.
const size_t kFramesInFlight = 4;

// The buffer into `frame`'s bgr0 rows: 32-bit pixels as they are, 16-bit
// 5-6-5 pixels as Widen565 widens them.
void CopyToBgr0(const PreviewGeometry& g, const uint8_t* buffer, AVFrame* frame) {
  for (uint32_t y = 0; y < g.height; ++y) {
    const uint8_t* from = buffer + size_t(y) * g.pitch;
    uint8_t* to = frame->data[0] + ptrdiff_t(y) * frame->linesize[0];
    if (g.bits == 32) {
      memcpy(to, from, size_t(g.width) * 4);
      continue;
    }
    for (uint32_t x = 0; x < g.width; ++x) {
      const Rgb8 wide = Widen565(uint16_t(from[2 * x] | from[2 * x + 1] << 8));
      to[4 * x] = wide.b;
      to[4 * x + 1] = wide.g;
      to[4 * x + 2] = wide.r;
      to[4 * x + 3] = 0;
    }
  }
}

// The output file as the muxer sees it: written at once, in pieces, with
// the muxers of MP4 and Matroska going back to fill in sizes and indexes.
struct MuxedFile {
  OutputStream* stream;
  uint64_t position, size;  // bytes
};

int WriteToFile(void* opaque, uint8_t* data, int size) {
  MuxedFile* file = static_cast<MuxedFile*>(opaque);
  if (!WriteOutputStream(file->stream, reinterpret_cast<const char*>(data), size_t(size))) return AVERROR(EIO);
  file->position += uint64_t(size);
  file->size = std::max(file->size, file->position);
  return size;
}

int64_t SeekInFile(void* opaque, int64_t offset, int whence) {
  MuxedFile* file = static_cast<MuxedFile*>(opaque);
  int64_t target = offset;
  switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE: return int64_t(file->size);
    case SEEK_SET: break;
    case SEEK_CUR: target += int64_t(file->position); break;
    case SEEK_END: target += int64_t(file->size); break;
    default: return AVERROR(EINVAL);
  }
  if (target < 0 || !SeekOutputStream(file->stream, uint64_t(target))) return AVERROR(EIO);
  file->position = uint64_t(target);
  return target;
}

}  // namespace

struct MovieWriter {
  std::string path;
  PreviewGeometry geometry;
  FrameRate rate;
  MuxedFile file{nullptr, 0, 0};
  AVIOContext* io = nullptr;
  AVFormatContext* muxer = nullptr;
  bool header_written = false;

  AVCodecContext* video = nullptr;
  AVStream* video_stream = nullptr;
  AVFrame* video_frame = nullptr;
  SwsContext* scaler = nullptr;  // bgr0 to the encoder's format, when it isn't bgr0
  int64_t video_pts = 0;

  AVCodecContext* audio = nullptr;
  AVStream* audio_stream = nullptr;
  AVFrame* audio_frame = nullptr;
  SwrContext* resampler = nullptr;  // interleaved 16-bit to the encoder's sample format
  AVAudioFifo* fifo = nullptr;
  uint32_t audio_channels = 0;
  int64_t audio_pts = 0;

  AVPacket* packet = nullptr;

  // The encoding thread: the frames and the sound in the order they were
  // handed over, encoded and muxed one after another as a single thread
  // would, so the file's bytes don't depend on the timing or the cores.
  struct Job {
    AVFrame* frame;  // bgr0; null: `samples`
    std::vector<int16_t> samples;
  };
  std::thread worker;
  std::mutex lock;
  std::condition_variable changed;
  std::deque<Job> jobs;
  std::vector<AVFrame*> spare;  // bgr0 frames encoded, to be filled again
  size_t frames_made = 0;       // bgr0 frames allocated, at most kFramesInFlight
  bool stopping = false;        // no job comes after those queued
  bool dropping = false;        // the queued jobs are dropped (the writer is closed unfinished)
  bool failed = false;          // a job failed: `failure` says why, and the rest are dropped
  std::string failure;
};

namespace {

bool Fail(const MovieWriter* w, const std::string& what, int code, std::string& error) {
  // The muxer sees a failed write as an I/O error alone: the file's own reason says which.
  const std::string failure = OutputStreamFailure(w->file.stream);
  if (!failure.empty()) error = w->path + " cannot be written" + failure;
  else error = w->path + " cannot be written: " + what + (code < 0 ? ": " + AvError(code) : std::string());
  return false;
}

// Sends `frame` (null: the end) and writes every packet the encoder gives.
bool Encode(MovieWriter* w, AVCodecContext* encoder, AVStream* stream, AVFrame* frame, std::string& error) {
  int code = avcodec_send_frame(encoder, frame);
  if (code < 0) return Fail(w, "encoding failed", code, error);
  for (;;) {
    code = avcodec_receive_packet(encoder, w->packet);
    if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return true;
    if (code < 0) return Fail(w, "encoding failed", code, error);
    av_packet_rescale_ts(w->packet, encoder->time_base, stream->time_base);
    w->packet->stream_index = stream->index;
    code = av_interleaved_write_frame(w->muxer, w->packet);
    if (code < 0) return Fail(w, "muxing failed", code, error);
  }
}

bool OpenVideo(MovieWriter* w, const MovieKind& kind, std::string& error) {
  const AVCodec* codec = avcodec_find_encoder_by_name(kind.video_encoder);
  if (!codec) return Fail(w, std::string("this FFmpeg has no ") + kind.video_encoder + " encoder", 0, error);
  w->video = avcodec_alloc_context3(codec);
  w->video_stream = avformat_new_stream(w->muxer, nullptr);
  w->video_frame = av_frame_alloc();
  if (!w->video || !w->video_stream || !w->video_frame) return Fail(w, "not enough memory", 0, error);
  const PreviewGeometry& g = w->geometry;
  AVDictionary* settings = nullptr;
  ConfigureVideo(w->video, kind, g, w->rate, w->muxer->oformat->flags & AVFMT_GLOBALHEADER, &settings);
  if (kind.pixel_format != AV_PIX_FMT_BGR0) {
    w->scaler =
        MakeScaler(int(g.width), int(g.height), AV_PIX_FMT_BGR0, int(g.width), int(g.height), kind.pixel_format);
    if (!w->scaler) {
      av_dict_free(&settings);
      return Fail(w, "the frames can't be converted for " + std::string(kind.video_encoder), 0, error);
    }
  }
  int code = avcodec_open2(w->video, codec, &settings);
  av_dict_free(&settings);
  if (code < 0) return Fail(w, std::string("the ") + kind.video_encoder + " encoder can't be opened", code, error);
  code = avcodec_parameters_from_context(w->video_stream->codecpar, w->video);
  w->video_stream->time_base = w->video->time_base;
  w->video_stream->avg_frame_rate = w->video->framerate;
  w->video_frame->format = w->video->pix_fmt;
  w->video_frame->width = w->video->width;
  w->video_frame->height = w->video->height;
  if (code < 0 || av_frame_get_buffer(w->video_frame, 0) < 0) return Fail(w, "not enough memory", code, error);
  return true;
}

bool OpenAudio(MovieWriter* w, const MovieKind& kind, uint32_t rate, std::string& error) {
  const AVCodec* codec = avcodec_find_encoder_by_name(kind.audio_encoder);
  if (!codec) return Fail(w, std::string("this FFmpeg has no ") + kind.audio_encoder + " encoder", 0, error);
  w->audio = avcodec_alloc_context3(codec);
  w->audio_stream = avformat_new_stream(w->muxer, nullptr);
  w->audio_frame = av_frame_alloc();
  if (!w->audio || !w->audio_stream || !w->audio_frame) return Fail(w, "not enough memory", 0, error);
  // The encoder's first sample format: 16 bits for FLAC and Opus, planar floats for AAC.
  w->audio->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
  w->audio->sample_rate = int(rate);
  av_channel_layout_default(&w->audio->ch_layout, int(w->audio_channels));
  w->audio->time_base = AVRational{1, int(rate)};
  if (kind.audio_bit_rate) w->audio->bit_rate = kind.audio_bit_rate;
  if (w->muxer->oformat->flags & AVFMT_GLOBALHEADER) w->audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  int code = avcodec_open2(w->audio, codec, nullptr);
  if (code < 0) return Fail(w, std::string("the ") + kind.audio_encoder + " encoder can't be opened", code, error);
  code = avcodec_parameters_from_context(w->audio_stream->codecpar, w->audio);
  w->audio_stream->time_base = w->audio->time_base;
  if (code < 0) return Fail(w, "not enough memory", code, error);
  AVChannelLayout in_layout;
  av_channel_layout_default(&in_layout, int(w->audio_channels));
  code = swr_alloc_set_opts2(&w->resampler, &w->audio->ch_layout, w->audio->sample_fmt, int(rate), &in_layout,
                             AV_SAMPLE_FMT_S16, int(rate), 0, nullptr);
  av_channel_layout_uninit(&in_layout);
  if (code < 0 || swr_init(w->resampler) < 0) return Fail(w, "the audio can't be converted", code, error);
  w->fifo = av_audio_fifo_alloc(w->audio->sample_fmt, int(w->audio_channels), kDefaultAudioFrameSamples);
  if (!w->fifo) return Fail(w, "not enough memory", 0, error);
  return true;
}

// Encodes whole frames from the FIFO; at the end (`last`), the rest too.
bool DrainAudio(MovieWriter* w, bool last, std::string& error) {
  const int frame_samples = w->audio->frame_size > 0 ? w->audio->frame_size : kDefaultAudioFrameSamples;
  while (av_audio_fifo_size(w->fifo) >= frame_samples || (last && av_audio_fifo_size(w->fifo) > 0)) {
    const int samples = std::min(frame_samples, av_audio_fifo_size(w->fifo));
    av_frame_unref(w->audio_frame);
    w->audio_frame->nb_samples = samples;
    w->audio_frame->format = w->audio->sample_fmt;
    w->audio_frame->sample_rate = w->audio->sample_rate;
    if (av_channel_layout_copy(&w->audio_frame->ch_layout, &w->audio->ch_layout) < 0 ||
        av_frame_get_buffer(w->audio_frame, 0) < 0)
      return Fail(w, "not enough memory", 0, error);
    av_audio_fifo_read(w->fifo, reinterpret_cast<void**>(w->audio_frame->data), samples);
    w->audio_frame->pts = w->audio_pts;
    w->audio_pts += samples;
    if (!Encode(w, w->audio, w->audio_stream, w->audio_frame, error)) return false;
  }
  return true;
}

// The encoding thread's part of a frame: converted for the encoder when it
// doesn't take bgr0, then encoded.
bool EncodeFrame(MovieWriter* w, AVFrame* bgr0, std::string& error) {
  AVFrame* frame = bgr0;
  if (w->scaler) {
    if (av_frame_make_writable(w->video_frame) < 0 || !ScaleFrame(w->scaler, bgr0, w->video_frame))
      return Fail(w, "not enough memory", 0, error);
    frame = w->video_frame;
  }
  frame->pts = w->video_pts++;
  return Encode(w, w->video, w->video_stream, frame, error);
}

bool EncodeAudio(MovieWriter* w, const std::vector<int16_t>& samples, std::string& error) {
  uint8_t** converted = nullptr;
  const int count = int(samples.size() / w->audio_channels);
  if (av_samples_alloc_array_and_samples(&converted, nullptr, int(w->audio_channels), count, w->audio->sample_fmt, 0) <
      0)
    return Fail(w, "not enough memory", 0, error);
  const uint8_t* in = reinterpret_cast<const uint8_t*>(samples.data());
  const int got = swr_convert(w->resampler, converted, count, &in, count);
  const bool ok = got >= 0 && av_audio_fifo_write(w->fifo, reinterpret_cast<void**>(converted), got) == got;
  av_freep(&converted[0]);
  av_freep(&converted);
  if (!ok) return Fail(w, "the audio can't be converted", 0, error);
  return DrainAudio(w, false, error);
}

// Encodes `job`, unless an earlier job failed or the writer is dropping
// its jobs, and hands its frame back to be filled again. Called with `held`
// locked, which is let go while the job is encoded.
void RunJob(MovieWriter* w, MovieWriter::Job& job, std::unique_lock<std::mutex>& held) {
  const bool go = !w->failed && !w->dropping;
  held.unlock();
  std::string error;
  const bool ok = !go || (job.frame ? EncodeFrame(w, job.frame, error) : EncodeAudio(w, job.samples, error));
  held.lock();
  if (!ok && !w->failed) {
    w->failed = true;
    w->failure = error;
  }
  if (job.frame) w->spare.push_back(job.frame);
  w->changed.notify_all();
}

void EncodeJobs(MovieWriter* w) {
  std::unique_lock<std::mutex> held(w->lock);
  for (;;) {
    w->changed.wait(held, [w] { return !w->jobs.empty() || w->stopping; });
    if (w->jobs.empty()) return;
    MovieWriter::Job job = std::move(w->jobs.front());
    w->jobs.pop_front();
    RunJob(w, job, held);
  }
}

// Hands `job` to the encoding thread, behind those handed before; encodes
// it at once when the writer has no thread of its own.
void Queue(MovieWriter* w, MovieWriter::Job job) {
  std::unique_lock<std::mutex> held(w->lock);
  if (!w->worker.joinable()) {
    RunJob(w, job, held);
    return;
  }
  w->jobs.push_back(std::move(job));
  w->changed.notify_all();
}

// A bgr0 frame to fill: one the encoder is done with, or a new one while
// fewer than kFramesInFlight are made. Null when no memory.
AVFrame* FrameToFill(MovieWriter* w) {
  AVFrame* frame = nullptr;
  {
    std::unique_lock<std::mutex> held(w->lock);
    w->changed.wait(held, [w] { return !w->spare.empty() || w->frames_made < kFramesInFlight; });
    if (!w->spare.empty()) {
      frame = w->spare.back();
      w->spare.pop_back();
    } else {
      ++w->frames_made;
    }
  }
  if (frame) {
    // The encoder may still hold a frame it was sent (for its reference):
    // then the frame gets buffers of its own.
    if (av_frame_make_writable(frame) >= 0) return frame;
  } else {
    frame = av_frame_alloc();
    if (frame) {
      frame->format = AV_PIX_FMT_BGR0;
      frame->width = int(w->geometry.width);
      frame->height = int(w->geometry.height);
      if (av_frame_get_buffer(frame, 0) >= 0) return frame;
    }
  }
  av_frame_free(&frame);
  std::lock_guard<std::mutex> held(w->lock);
  --w->frames_made;
  return nullptr;
}

// Whether the encoding thread failed; its reason then in `error`.
bool EncodingFailed(MovieWriter* w, std::string& error) {
  std::lock_guard<std::mutex> held(w->lock);
  if (w->failed) error = w->failure;
  return w->failed;
}

// Every job queued done (or dropped), and the thread ended.
void StopEncoding(MovieWriter* w, bool drop) {
  if (!w->worker.joinable()) return;
  {
    std::lock_guard<std::mutex> held(w->lock);
    w->stopping = true;
    w->dropping = drop;
    w->changed.notify_all();
  }
  w->worker.join();
}

}  // namespace

MovieWriter* OpenMovieWriter(const FileIo& io, const std::string& path, const MovieKind& kind,
                             const PreviewGeometry& geometry, FrameRate rate, uint32_t audio_rate,
                             uint32_t audio_channels, const std::vector<std::string>& inputs, std::string& error) {
  MovieWriter* w = new (std::nothrow) MovieWriter();
  if (!w) {
    error = path + " cannot be written: not enough memory";
    return nullptr;
  }
  w->path = path;
  w->geometry = geometry;
  w->rate = rate;
  w->audio_channels = audio_channels;
  w->file.stream = BeginOutputFile(io, path, inputs, error);
  if (!w->file.stream) {
    CloseMovieWriter(w);
    return nullptr;
  }
  bool ok = avformat_alloc_output_context2(&w->muxer, nullptr, kind.muxer, nullptr) >= 0 && w->muxer;
  uint8_t* io_buffer = ok ? static_cast<uint8_t*>(av_malloc(kIoBufferBytes)) : nullptr;
  if (io_buffer) w->io = avio_alloc_context(io_buffer, kIoBufferBytes, 1, &w->file, nullptr, WriteToFile, SeekInFile);
  if (!w->io) av_free(io_buffer);
  w->packet = av_packet_alloc();
  ok = ok && w->io && w->packet;
  if (!ok) Fail(w, "not enough memory", 0, error);
  if (ok) {
    w->muxer->pb = w->io;
    // The same frames make the same file: no encoder's version or date in it.
    w->muxer->flags |= AVFMT_FLAG_BITEXACT;
    ok = OpenVideo(w, kind, error) && (!audio_channels || OpenAudio(w, kind, audio_rate, error));
  }
  if (ok) {
    const int code = avformat_write_header(w->muxer, nullptr);
    ok = code >= 0 || Fail(w, "its header can't be made", code, error);
    w->header_written = ok;
  }
  if (ok) {
    // Where the system can't start another thread, the frames are encoded
    // in line, in the same order: the same file, only slower.
    try {
      w->worker = std::thread(EncodeJobs, w);
    } catch (const std::system_error&) {
    }
  }
  if (!ok) {
    CloseMovieWriter(w);
    return nullptr;
  }
  return w;
}

bool WriteMovieFrame(MovieWriter* w, const uint8_t* buffer, std::string& error) {
  if (EncodingFailed(w, error)) return false;
  AVFrame* frame = FrameToFill(w);
  if (!frame) return Fail(w, "not enough memory", 0, error);
  // The one copy of the frame: the buffer changes with the next frame while
  // this one is encoded.
  CopyToBgr0(w->geometry, buffer, frame);
  Queue(w, MovieWriter::Job{frame, {}});
  return true;
}

bool WriteMovieAudio(MovieWriter* w, const int16_t* samples, size_t frames, std::string& error) {
  if (!w->audio || frames == 0) return true;
  if (EncodingFailed(w, error)) return false;
  Queue(w, MovieWriter::Job{nullptr, std::vector<int16_t>(samples, samples + frames * w->audio_channels)});
  return true;
}

bool FinishMovie(MovieWriter* w, std::string& error) {
  StopEncoding(w, false);
  if (EncodingFailed(w, error)) return false;
  if (!Encode(w, w->video, w->video_stream, nullptr, error)) return false;
  if (w->audio && !(DrainAudio(w, true, error) && Encode(w, w->audio, w->audio_stream, nullptr, error))) return false;
  const int code = av_write_trailer(w->muxer);
  w->header_written = false;
  if (code < 0) return Fail(w, "its index can't be made", code, error);
  avio_flush(w->io);
  OutputStream* stream = w->file.stream;
  w->file.stream = nullptr;
  // A write the file refused is named by the file's finish, with its reason.
  if (w->io->error < 0 && OutputStreamFailure(stream).empty()) {
    AbandonOutputFile(stream);
    return Fail(w, "the file's writing failed", w->io->error, error);
  }
  return FinishOutputFile(stream, error);
}

void CloseMovieWriter(MovieWriter* w) {
  if (!w) return;
  StopEncoding(w, true);
  for (AVFrame* frame : w->spare) av_frame_free(&frame);
  avcodec_free_context(&w->video);
  avcodec_free_context(&w->audio);
  av_frame_free(&w->video_frame);
  av_frame_free(&w->audio_frame);
  av_packet_free(&w->packet);
  sws_freeContext(w->scaler);
  swr_free(&w->resampler);
  if (w->fifo) av_audio_fifo_free(w->fifo);
  avformat_free_context(w->muxer);
  if (w->io) av_freep(&w->io->buffer);
  avio_context_free(&w->io);
  AbandonOutputFile(w->file.stream);
  delete w;
}

}  // namespace zamo::zamopreview
