// The Windows build's FFmpeg, libvpx, opus and SDL2 as a program links and
// runs them: for each movie named, the first video frame decoded and
// converted to RGBA, the first audio frame decoded and resampled; then one
// VP8 and one Opus frame encoded, and a streaming texture drawn by SDL's
// software renderer. Prints one line per step and "probe: ok" when all
// worked; exit status 0 then, 1 when a step failed. Its first lines are
// FFmpeg's version and configure line, as the library reports them.
//
//   movie_libraries_probe <movie>...
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}
#include <SDL.h>

namespace {

// The encoders' test picture and sound.
constexpr int kEncodeWidth = 64;                 // pixels
constexpr int kEncodeHeight = 48;                // pixels
constexpr int kOpusSampleRate = 48000;           // Hz, one of opus's own rates
constexpr int kOpusFrameSamples = 960;           // samples per channel: 20 ms
constexpr double kToneHz = 440.0;                // the sound's pitch
constexpr int16_t kToneAmplitude = 8000;         // of 32767
// Packets of every stream count towards this, so in a movie with both kinds the wanted stream may
// get only part of the 200.
constexpr int kMaxPacketsToFirstFrame = 200;     // packets read before giving up
// Alpha is 0xFF, so drawing the texture leaves this exact value on the surface whether or not the
// renderer blends.
constexpr uint32_t kTexturePixel = 0xFF336699u;  // ARGB, what the texture holds

// The first frame of the stream's codec that the movie holds, or a null
// frame. The caller frees it.
AVFrame* FirstFrame(AVFormatContext* format, int stream_index, AVCodecContext* decoder) {
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  bool got = false;
  // A decoder may take several packets before it gives a frame; a receive that fails for want of
  // input just leads to the next read.
  for (int read = 0; !got && read < kMaxPacketsToFirstFrame; ++read) {
    if (av_read_frame(format, packet) < 0) {
      // A failed read, the end of a short movie included, ends the input. The null packet makes a
      // decoder that delays its output release a frame it still holds; one receive is enough,
      // since only the first frame is wanted.
      avcodec_send_packet(decoder, nullptr);  // drain what the decoder holds
      got = avcodec_receive_frame(decoder, frame) == 0;
      break;
    }
    // A packet that the decoder rejects is passed over, and the search goes on with the next one.
    if (packet->stream_index == stream_index && avcodec_send_packet(decoder, packet) == 0) {
      got = avcodec_receive_frame(decoder, frame) == 0;
    }
    // Each packet read holds a reference to its data, which must be dropped before the next read
    // fills the same AVPacket.
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  // av_frame_free also sets the pointer to null, which makes the return value null when nothing
  // was decoded.
  if (!got) av_frame_free(&frame);
  return frame;
}

// The stream's decoder, opened, or null.
AVCodecContext* OpenDecoder(const AVStream* stream) {
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec) return nullptr;
  AVCodecContext* decoder = avcodec_alloc_context3(codec);
  // The stream's parameters must be in the context before it is opened, because many codecs need
  // their size, sample format or extradata from there. On failure the context is freed and the
  // pointer becomes null, which is what the caller gets.
  if (avcodec_parameters_to_context(decoder, stream->codecpar) < 0 || avcodec_open2(decoder, codec, nullptr) < 0) {
    avcodec_free_context(&decoder);
  }
  return decoder;
}

// Source and target have the same size, so only the pixel format changes. Success means that
// sws_scale wrote as many rows as the frame has.
bool VideoFrameToRgba(const AVFrame* frame) {
  SwsContext* scaler =
      sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), frame->width,
                     frame->height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!scaler) return false;
  uint8_t* planes[4] = {};
  int strides[4] = {};
  // With an alignment of 1 the rows are packed: a picture 64 pixels wide has a stride of 256
  // bytes. Planes start as null, so the av_freep below also works when this allocation fails.
  bool ok = av_image_alloc(planes, strides, frame->width, frame->height, AV_PIX_FMT_RGBA, 1) >= 0 &&
            sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides) == frame->height;
  av_freep(&planes[0]);
  sws_freeContext(scaler);
  return ok;
}

// The number of interleaved 16-bit samples per channel that the audio
// frame resamples to, or -1.
int AudioFrameToS16(AVFrame* frame) {
  SwrContext* resampler = nullptr;
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  // The input side is taken from the decoded frame itself; the output is fixed at stereo, 16-bit,
  // 48000 Hz. swr_free accepts a resampler that is still null when this call fails.
  if (swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_S16, kOpusSampleRate, &frame->ch_layout,
                          static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr) < 0 ||
      swr_init(resampler) < 0) {
    swr_free(&resampler);
    return -1;
  }
  // This is an upper bound on the output, since the rate may change: 1024 samples at 44100 Hz
  // become about 1115 at 48000 Hz. The resampler may keep some back, so the count returned can be
  // lower.
  int capacity = swr_get_out_samples(resampler, frame->nb_samples);
  uint8_t* samples = nullptr;
  int converted = -1;
  // Interleaved stereo has a single plane, so one pointer is enough for both channels.
  if (av_samples_alloc(&samples, nullptr, 2, capacity, AV_SAMPLE_FMT_S16, 0) >= 0) {
    converted = swr_convert(resampler, &samples, capacity, const_cast<const uint8_t**>(frame->extended_data),
                            frame->nb_samples);
  }
  av_freep(&samples);
  swr_free(&resampler);
  return converted;
}

// Both kinds of stream are tried even after one fails, so that the printed line tells about each.
// A kind the movie lacks is skipped without failing the probe.
bool ProbeMovie(const char* path) {
  AVFormatContext* format = nullptr;
  // avformat_open_input frees its context when it fails, so this early return has nothing to
  // close.
  if (avformat_open_input(&format, path, nullptr, nullptr) < 0) {
    std::printf("%s: does not open\n", path);
    return false;
  }
  bool ok = avformat_find_stream_info(format, nullptr) >= 0;
  std::string line = std::string(path) + ": " + format->iformat->name;
  for (AVMediaType type : {AVMEDIA_TYPE_VIDEO, AVMEDIA_TYPE_AUDIO}) {
    int index = av_find_best_stream(format, type, -1, -1, nullptr, 0);
    if (index < 0) continue;
    AVCodecContext* decoder = OpenDecoder(format->streams[index]);
    // The name comes from the codec ID, not from the decoder, so it can be reported even when no
    // decoder was found.
    const char* codec = avcodec_get_name(format->streams[index]->codecpar->codec_id);
    AVFrame* frame = decoder ? FirstFrame(format, index, decoder) : nullptr;
    if (!frame) {
      line += std::string(", ") + codec + " not decoded";
      ok = false;
    } else if (type == AVMEDIA_TYPE_VIDEO) {
      bool converted = VideoFrameToRgba(frame);
      line += std::string(", ") + codec + " " + std::to_string(frame->width) + "x" + std::to_string(frame->height) +
              (converted ? " to RGBA" : " not converted");
      ok = ok && converted;
    } else {
      int samples = AudioFrameToS16(frame);
      line += std::string(", ") + codec + " " + std::to_string(frame->nb_samples) + " samples" +
              (samples >= 0 ? " to s16" : " not resampled");
      ok = ok && samples >= 0;
    }
    // The frame and the decoder may both be null here; the two free calls accept that.
    av_frame_free(&frame);
    avcodec_free_context(&decoder);
    // Decoding the video has read past audio packets too. Going back to the start lets the audio
    // pass see the movie from its beginning; where seeking fails, the packets buffered so far are
    // at least dropped.
    if (av_seek_frame(format, -1, 0, AVSEEK_FLAG_BACKWARD) < 0) avformat_flush(format);
  }
  std::printf("%s\n", line.c_str());
  avformat_close_input(&format);
  return ok;
}

// The bytes of the packets that the encoder gives for the frame and at the
// end of the stream, or -1.
int EncodeOneFrame(AVCodecContext* encoder, const AVFrame* frame) {
  int bytes = 0;
  AVPacket* packet = av_packet_alloc();
  // The null sent after the frame tells the encoder that the stream ends. Without it an encoder
  // that looks ahead could keep the only frame and give no packet.
  for (const AVFrame* sent : {frame, static_cast<const AVFrame*>(nullptr)}) {
    if (avcodec_send_frame(encoder, sent) < 0) {
      bytes = -1;
      break;
    }
    // The loop stops when the encoder wants more input or has reached its end, so each send is
    // followed by taking out all that is ready.
    while (avcodec_receive_packet(encoder, packet) == 0) {
      bytes += packet->size;
      av_packet_unref(packet);
    }
  }
  av_packet_free(&packet);
  return bytes;
}

bool EncodeVp8() {
  const AVCodec* codec = avcodec_find_encoder_by_name("libvpx");
  if (!codec) {
    std::printf("vp8: no libvpx encoder\n");
    return false;
  }
  AVCodecContext* encoder = avcodec_alloc_context3(codec);
  encoder->width = kEncodeWidth;
  encoder->height = kEncodeHeight;
  encoder->pix_fmt = AV_PIX_FMT_YUV420P;
  // The encoder does not open without a time base; at 1/25 second a unit, the frame's pts of 0 is
  // the first picture.
  encoder->time_base = AVRational{1, 25};
  AVFrame* frame = av_frame_alloc();
  frame->width = kEncodeWidth;
  frame->height = kEncodeHeight;
  frame->format = AV_PIX_FMT_YUV420P;
  frame->pts = 0;
  int bytes = -1;
  // av_frame_get_buffer sizes the planes from the width, height and format set above, so these
  // must come first.
  if (avcodec_open2(encoder, codec, nullptr) == 0 && av_frame_get_buffer(frame, 0) == 0) {
    for (int plane = 0; plane < 3; ++plane) {
      // In YUV420P the two chroma planes have half the luma's rows: 24 against 48.
      int rows = plane == 0 ? kEncodeHeight : kEncodeHeight / 2;
      for (int y = 0; y < rows; ++y) {
        // The loop runs over the whole stride, padding included, and makes a diagonal gradient.
        // The cast wraps sums above 255; the last visible luma pixel is 63 + 47 = 110.
        for (int x = 0; x < frame->linesize[plane]; ++x)
          frame->data[plane][y * frame->linesize[plane] + x] = uint8_t(x + y);
      }
    }
    bytes = EncodeOneFrame(encoder, frame);
  }
  std::printf("vp8: %d bytes\n", bytes);
  av_frame_free(&frame);
  avcodec_free_context(&encoder);
  // An encoder that ran but gave no data counts as failed, as does -1.
  return bytes > 0;
}

bool EncodeOpus() {
  const AVCodec* codec = avcodec_find_encoder_by_name("libopus");
  if (!codec) {
    std::printf("opus: no libopus encoder\n");
    return false;
  }
  AVCodecContext* encoder = avcodec_alloc_context3(codec);
  encoder->sample_rate = kOpusSampleRate;
  encoder->sample_fmt = AV_SAMPLE_FMT_S16;
  encoder->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
  encoder->bit_rate = 64000;
  AVFrame* frame = av_frame_alloc();
  // An Opus encoder takes frames of fixed durations; 960 samples at 48000 Hz are 20 ms, libopus's
  // usual one.
  frame->nb_samples = kOpusFrameSamples;
  frame->format = AV_SAMPLE_FMT_S16;
  frame->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
  frame->sample_rate = kOpusSampleRate;
  frame->pts = 0;
  int bytes = -1;
  if (avcodec_open2(encoder, codec, nullptr) == 0 && av_frame_get_buffer(frame, 0) == 0) {
    int16_t* samples = reinterpret_cast<int16_t*>(frame->data[0]);
    // A square wave: the tone without the floating-point sine.
    int half_period = static_cast<int>(kOpusSampleRate / kToneHz / 2);
    // half_period is 48000 / 440 / 2 = 54.5, cut to 54. Samples 0 to 53 are negative, 54 to 107
    // positive, and so on, which gives about 444 Hz. Both channels get the same value.
    for (int i = 0; i < kOpusFrameSamples; ++i) {
      int16_t value = (i / half_period) % 2 ? kToneAmplitude : int16_t(-kToneAmplitude);
      samples[2 * i] = samples[2 * i + 1] = value;
    }
    bytes = EncodeOneFrame(encoder, frame);
  }
  std::printf("opus: %d bytes\n", bytes);
  av_frame_free(&frame);
  avcodec_free_context(&encoder);
  return bytes > 0;
}

// SDL lists its audio, video and render drivers by index through separate calls; passing the
// naming function lets one search serve all three.
bool HasDriver(int count, const char* (*name)(int), const char* wanted) {
  for (int i = 0; i < count; ++i) {
    if (std::strcmp(name(i), wanted) == 0) return true;
  }
  return false;
}

// SDL describes render drivers in a struct instead of returning a name, so this gives them the
// signature HasDriver takes. The returned pointer is to SDL's own string, not into the local
// struct.
const char* RenderDriverName(int index) {
  SDL_RendererInfo info;
  return SDL_GetRenderDriverInfo(index, &info) == 0 ? info.name : "";
}

// The Windows drivers are compiled in, and a streaming texture reaches the
// software renderer's surface; no window or sound device is needed.
bool ProbeSdl() {
  // A missing driver is noted and the search goes on, so one run names every missing one. The
  // lists show what was compiled in and can be read before SDL_Init.
  bool drivers = true;
  for (const char* audio : {"wasapi", "directsound", "winmm"}) {
    if (!HasDriver(SDL_GetNumAudioDrivers(), SDL_GetAudioDriver, audio)) {
      std::printf("sdl: no audio driver %s\n", audio);
      drivers = false;
    }
  }
  if (!HasDriver(SDL_GetNumVideoDrivers(), SDL_GetVideoDriver, "windows")) {
    std::printf("sdl: no video driver windows\n");
    drivers = false;
  }
  for (const char* renderer : {"direct3d", "software"}) {
    if (!HasDriver(SDL_GetNumRenderDrivers(), RenderDriverName, renderer)) {
      std::printf("sdl: no renderer %s\n", renderer);
      drivers = false;
    }
  }
  // This must precede SDL_Init, which can refuse to start when the program was not entered through
  // SDL's own main.
  SDL_SetMainReady();
  if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) {
    std::printf("sdl: SDL_Init: %s\n", SDL_GetError());
    return false;
  }
  SDL_Event pushed = {};
  pushed.type = SDL_USEREVENT;
  SDL_Event polled = {};
  // The pushed event must be the first one polled; another type coming before it would count as
  // lost.
  bool events = SDL_PushEvent(&pushed) == 1 && SDL_PollEvent(&polled) == 1 && polled.type == SDL_USEREVENT;

  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kEncodeWidth, kEncodeHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                                      kEncodeWidth, kEncodeHeight)
                                  : nullptr;
  // It stays -1 when a step before the comparison fails, which keeps "not drawn" apart from 0,
  // "all pixels equal".
  int differing = -1;
  void* pixels = nullptr;
  int pitch = 0;
  if (texture && SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
    for (int y = 0; y < kEncodeHeight; ++y) {
      // The pitch is in bytes and may exceed 64 * 4 = 256, so rows are stepped through a byte
      // pointer.
      uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
      for (int x = 0; x < kEncodeWidth; ++x) row[x] = kTexturePixel;
    }
    SDL_UnlockTexture(texture);
    if (SDL_RenderCopy(renderer, texture, nullptr, nullptr) == 0) {
      // The renderer may queue its drawing; presenting carries it out, so the surface is read only
      // after this.
      SDL_RenderPresent(renderer);
      differing = 0;
      for (int y = 0; y < kEncodeHeight; ++y) {
        const uint32_t* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < kEncodeWidth; ++x) differing += row[x] != kTexturePixel;
      }
    }
  }
  std::printf("sdl: %s, events %s, streaming texture: %d of %d pixels differ\n", SDL_GetRevision(),
              events ? "ok" : "lost", differing, kEncodeWidth * kEncodeHeight);
  // Destroying a renderer also destroys its textures, so the texture goes first; the surface goes
  // last because the renderer draws into it.
  if (texture) SDL_DestroyTexture(texture);
  if (renderer) SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
  SDL_Quit();
  return drivers && events && differing == 0;
}

}  // namespace

int main(int argc, char** argv) {
  av_log_set_level(AV_LOG_ERROR);
  std::printf("ffmpeg: %s\n", av_version_info());
  std::printf("ffmpeg configuration: %s\n", avutil_configuration());
  // With no movie named the probe fails, though the encoders and SDL are still tried.
  bool ok = argc > 1;
  // The call stands left of && so that it runs even after an earlier failure; the steps below do
  // the same.
  for (int i = 1; i < argc; ++i) ok = ProbeMovie(argv[i]) && ok;
  ok = EncodeVp8() && ok;
  ok = EncodeOpus() && ok;
  ok = ProbeSdl() && ok;
  std::printf("probe: %s\n", ok ? "ok" : "FAILED");
  return ok ? 0 : 1;
}
