// The preview's pixel conversions, on the processors' threads.
extern "C" {
#include <libavutil/frame.h>
#include <libavutil/opt.h>
}

#include "ffmpeg_shared.h"

namespace zamo::zamopreview {

namespace {

// The rows belong to their caller: nothing to free.
void KeepRows(void*, uint8_t*) {}

}  // namespace

SwsContext* MakeScaler(int from_width, int from_height, AVPixelFormat from, int to_width, int to_height,
                       AVPixelFormat to) {
  SwsContext* scaler = sws_alloc_context();
  if (!scaler) return nullptr;
  // swscale makes each row of the output alone, from the same source rows
  // by the same filter, so the rows are the same bytes on any number of
  // threads: it takes one a processor.
  const bool set =
      av_opt_set_int(scaler, "srcw", from_width, 0) >= 0 && av_opt_set_int(scaler, "srch", from_height, 0) >= 0 &&
      av_opt_set_int(scaler, "src_format", from, 0) >= 0 && av_opt_set_int(scaler, "dstw", to_width, 0) >= 0 &&
      av_opt_set_int(scaler, "dsth", to_height, 0) >= 0 && av_opt_set_int(scaler, "dst_format", to, 0) >= 0 &&
      av_opt_set_int(scaler, "sws_flags", kScaleFlags, 0) >= 0 && av_opt_set_int(scaler, "threads", 0, 0) >= 0;
  if (!set || sws_init_context(scaler, nullptr, nullptr) < 0) {
    sws_freeContext(scaler);
    return nullptr;
  }
  return scaler;
}

bool ScaleFrame(SwsContext* scaler, const AVFrame* from, AVFrame* to) { return sws_scale_frame(scaler, to, from) >= 0; }

bool ScaleIntoRows(SwsContext* scaler, const AVFrame* from, uint8_t* rows, int pitch, int width, int height,
                   AVPixelFormat format) {
  AVFrame* to = av_frame_alloc();
  if (!to) return false;
  to->buf[0] = av_buffer_create(rows, size_t(pitch) * size_t(height), KeepRows, nullptr, 0);
  to->data[0] = rows;
  to->linesize[0] = pitch;
  to->width = width;
  to->height = height;
  to->format = format;
  const bool ok = to->buf[0] && ScaleFrame(scaler, from, to);
  av_frame_free(&to);
  return ok;
}

}  // namespace zamo::zamopreview
