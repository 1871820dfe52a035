// The table of movie kinds, and the checks made of them before a frame is
// decoded.
#include "movie_kinds.h"

#include <string.h>

#include <string>

#include "ffmpeg_shared.h"
#include "outputs.h"
#include "tools/common/text/ascii_case.h"

namespace zamo::zamopreview {

namespace {

// Lossy outputs are for looking at, not for keeping: bit rates that keep
// the text readable.
const int64_t kVp8BitRate = 4000000;        // bits a second
const int kMpeg4Quantiser = 3;              // MPEG-4's quality scale, 1 (best) to 31
const int64_t kLossyAudioBitRate = 128000;  // bits a second
// Opus is made at 48 kHz alone.
const uint32_t kOpusRate = 48000;  // Hz

// The lossy encoders code on a fixed number of threads, as their output
// depends on the count: MPEG-4 Part 2 a slice a thread, on any machine;
// VP8 rows side by side, its threads capped by libvpx at the processors
// the machine has, so two (which every machine but a single-core one has),
// and two alone: its threads wait for each other by spinning, which costs
// dearly on a machine whose cores are busy.
const int kMpeg4Threads = 8;
const int kVp8Threads = 2;

// FFV1 codes version 3's slices on every processor at once, and the fixed
// count of slices (12: one of the counts FFV1 takes, enough for the
// processors a desktop has) keeps the file the same on every machine; the
// frames it gives back are the buffers whatever the count.
const MovieKind kKinds[] = {
    {".mkv", "matroska", "ffv1", AV_PIX_FMT_BGR0, 0, "level=3:slices=12", 0, 0, "flac", 0, 0,
     "FFV1's 12 slices (a quarter of the width by a third of the height each) need at least 4x4 pixels, and take "
     "at most 4971026 pixels a slice: about 7700x7700"},
    {".webm", "webm", "libvpx", AV_PIX_FMT_YUV420P, kVp8Threads, nullptr, kVp8BitRate, 0, "libopus", kOpusRate,
     kLossyAudioBitRate, "VP8 takes sides of at most 16383 pixels"},
    {".mp4", "mp4", "mpeg4", AV_PIX_FMT_YUV420P, kMpeg4Threads, nullptr, 0, kMpeg4Quantiser, "aac", 0,
     kLossyAudioBitRate, "MPEG-4 Part 2 takes sides of at most 8191 pixels"},
};

}  // namespace

void ConfigureVideo(AVCodecContext* video, const MovieKind& kind, const PreviewGeometry& g, FrameRate rate,
                    bool global_header, AVDictionary** settings) {
  video->width = int(g.width);
  video->height = int(g.height);
  video->time_base = AVRational{int(rate.denominator), int(rate.numerator)};
  video->framerate = AVRational{int(rate.numerator), int(rate.denominator)};
  video->sample_aspect_ratio = AVRational{1, 1};
  video->thread_count = kind.video_threads;
  video->pix_fmt = kind.pixel_format;
  if (kind.video_options) av_dict_parse_string(settings, kind.video_options, "=", ":", 0);
  if (kind.video_bit_rate) video->bit_rate = kind.video_bit_rate;
  if (kind.quantiser) {
    video->flags |= AV_CODEC_FLAG_QSCALE;
    video->global_quality = FF_QP2LAMBDA * kind.quantiser;
  }
  if (global_header) video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
}

const MovieKind* MovieKindOf(const std::string& path) {
  for (const MovieKind& kind : kKinds)
    if (path.size() > strlen(kind.extension) && EndsWithNoCase(path, kind.extension)) return &kind;
  return nullptr;
}

uint32_t MovieKindAudioRate(const MovieKind* kind) { return kind ? kind->audio_rate : 0; }

bool CheckMovieSize(const std::string& path, const MovieKind& kind, const PreviewGeometry& geometry, FrameRate rate,
                    std::string& error) {
  const AVCodec* codec = avcodec_find_encoder_by_name(kind.video_encoder);
  // A missing encoder has the writer's own refusal.
  if (!codec) return true;
  AVCodecContext* video = avcodec_alloc_context3(codec);
  if (!video) {
    error = "-o " + path + ": not enough memory";
    return false;
  }
  // The size's check needs a frame rate, which the movie may not say: any does.
  if (rate.numerator <= 0 || rate.denominator <= 0) rate = FrameRate{1, 1};
  AVDictionary* settings = nullptr;
  ConfigureVideo(video, kind, geometry, rate, false, &settings);
  const int code = avcodec_open2(video, codec, &settings);
  av_dict_free(&settings);
  avcodec_free_context(&video);
  if (code >= 0) return true;
  error = "-o " + path + ": the " + kind.video_encoder + " encoder can't code a " + std::to_string(geometry.width) +
          "x" + std::to_string(geometry.height) + " buffer (" + AvError(code) + "): " + kind.sizes;
  return false;
}

}  // namespace zamo::zamopreview
