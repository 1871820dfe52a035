// The kinds of movie -o OUT writes, one row each: what OUT's extension
// chooses, and everything the writer does differently for it. A kind more
// is a row more (movie_kinds.cpp), and its encoders in the Windows build's
// FFmpeg.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/pixfmt.h>
}

#include <stdint.h>

#include "geometry.h"
#include "tools/common/formats/frame_rate.h"

namespace zamo::zamopreview {

struct MovieKind {
  const char* extension;  // of OUT, compared without regard to ASCII case
  const char* muxer;
  const char* video_encoder;
  AVPixelFormat pixel_format;  // the video encoder's; the buffer is converted when it isn't bgr0
  int video_threads;           // 0: as many as the processors (the encoder's output is the same)
  const char* video_options;   // the encoder's options, "key=value:key=value"; null: none
  int64_t video_bit_rate;      // bits a second; 0: the encoder's own
  int quantiser;               // a fixed quantiser on FFmpeg's scale (1 best to 31); 0: none
  const char* audio_encoder;
  uint32_t audio_rate;     // Hz the audio encoder takes; 0: the track's own
  int64_t audio_bit_rate;  // bits a second; 0: the encoder's own (a lossless one)
  // The sizes the video encoder codes, as a refusal names them.
  const char* sizes;
};

// The video encoder's settings for `kind`, on a context of its codec, for a
// buffer of `geometry` at `rate`; `global_header` when the muxer wants the
// codec's headers apart from its frames.
void ConfigureVideo(AVCodecContext* video, const MovieKind& kind, const PreviewGeometry& geometry, FrameRate rate,
                    bool global_header, AVDictionary** settings);

}  // namespace zamo::zamopreview
