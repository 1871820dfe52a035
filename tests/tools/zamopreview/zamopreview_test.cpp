// zamopreview against its own reference: the test decodes each movie itself,
// runs the overlay's copy call on a state of its own and pastes the frame
// as the software's chain does, and holds the tool's lossless output, its
// stills and its sheet to that.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <errno.h>
#include <gtest/gtest.h>
#include <stb_image.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "overlay/overlay.h"
#include "tests/support/test_movies.h"
#include "tests/support/test_support.h"
#include "tools/common/io/file_io.h"
#include "tools/common/io/file_platform.h"
#include "tools/subcheck/subcheck.h"
#include "tools/subconv/subconv.h"
#include "tools/subfont/subfont.h"
#include "tools/zamopreview/preview_pipeline.h"
#include "tools/zamopreview/sheet_pages.h"
#include "tools/zamopreview/zamopreview.h"
#include "tools/zamopreview/zamopreview_internal.h"

using namespace zamo::overlay;

namespace {

// The tool's default buffer.
const uint32_t kBufferWidth = 640, kBufferHeight = 480;

// The software's buffer and the movie's place in it (x < 0: centred).
struct Geometry {
  uint32_t width, height;
  int x, y;
};
const Geometry kDefaultGeometry = {kBufferWidth, kBufferHeight, -1, -1};
// Cues on some frames only, none in the first; the last past every test movie's end.
const char kSubtitles[] =
    "{3}{9}Where were you last night?\n"
    "{12}{17}Out. Walking by the river, as ever.\n"
    "{18}{19}A cue of one frame\n"
    "{4000}{4010}Never shown\n";

// The warnings in `err` but those of reading speed and duration: the
// fixtures' cues last a few frames, as the test movies last a second or
// two, and the engine's timing findings have their own tests.
std::vector<std::string> UntimedWarnings(const std::string& err) {
  std::vector<std::string> lines;
  for (const std::string& line : Lines(err)) {
    if (line.find(" characters a second, more than ") != std::string::npos ||
        line.find(": it is gone before it is read; ") != std::string::npos ||
        line.find(": ... and ") != std::string::npos)
      continue;
    lines.push_back(line);
  }
  return lines;
}

zamo::ExitStatus RunPreview(const std::vector<std::string>& args, std::string& out, std::string& err,
                            const zamo::FileIo& io = zamo::PlatformFileIo()) {
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  argv.push_back(nullptr);
  out.clear();
  err.clear();
  return zamo::zamopreview::RunZamopreview(int(args.size()), argv.data(), out, err, io);
}

// bgr0 of a 5-6-5 pixel: each field's top bits repeated below it.
void Widen565(uint16_t pixel, uint8_t* out) {
  const uint32_t r = pixel >> 11, g = (pixel >> 5) & 63, b = pixel & 31;
  out[0] = uint8_t(b << 3 | b >> 2);
  out[1] = uint8_t(g << 2 | g >> 4);
  out[2] = uint8_t(r << 3 | r >> 2);
  out[3] = 0;
}

// Decodes the best stream of `type` in `movie` with the FFmpeg the tools
// link (the Windows tests run under Wine, where no ffmpeg command runs),
// handing each frame, with what receiving it returned, to `take` until it
// returns false. `settings` are the decoder's options. False, after a
// failure (when `report`), when the file or its stream can't be had.
bool DecodeEach(const std::string& movie, AVMediaType type,
                const std::vector<std::pair<const char*, const char*>>& settings, bool report,
                const std::function<bool(int got, AVFrame* frame)>& take) {
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, movie.c_str(), nullptr, nullptr) < 0) {
    if (report) ADD_FAILURE() << movie << " can't be opened";
    return false;
  }
  avformat_find_stream_info(format, nullptr);
  const int index = av_find_best_stream(format, type, -1, -1, nullptr, 0);
  if (index < 0) {
    if (report) ADD_FAILURE() << movie << " has no " << av_get_media_type_string(type);
    avformat_close_input(&format);
    return false;
  }
  const AVCodec* codec = avcodec_find_decoder(format->streams[index]->codecpar->codec_id);
  AVCodecContext* decoder = avcodec_alloc_context3(codec);
  avcodec_parameters_to_context(decoder, format->streams[index]->codecpar);
  AVDictionary* options = nullptr;
  for (const auto& setting : settings) av_dict_set(&options, setting.first, setting.second, 0);
  avcodec_open2(decoder, codec, &options);
  av_dict_free(&options);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  bool draining = false;
  for (;;) {
    const int got = avcodec_receive_frame(decoder, frame);
    if (got == AVERROR_EOF) break;
    if (got == AVERROR(EAGAIN)) {
      if (draining) break;
      if (av_read_frame(format, packet) < 0) {
        draining = true;
        avcodec_send_packet(decoder, nullptr);
      } else {
        if (packet->stream_index == index) avcodec_send_packet(decoder, packet);
        av_packet_unref(packet);
      }
      continue;
    }
    const bool more = take(got, frame);
    av_frame_unref(frame);
    if (!more) break;
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&decoder);
  avformat_close_input(&format);
  return true;
}

// What the software shows on each frame of `movie` in the buffer, as bgr0
// frames: the test's own decode and paste around the overlay's own copy call.
std::vector<std::vector<uint8_t>> ExpectedFrames(const std::string& movie, const std::string& subtitles,
                                                 const std::string& font, uint32_t bits, const Geometry& geometry) {
  std::vector<std::vector<uint8_t>> frames;
  OverlayState* s = OverlayCreate();
  OverlaySetFontPath(*s, font.c_str());
  OverlayOpen(*s, nullptr);
  OverlayLoadCues(*s, subtitles.c_str(), &kStdioCueFileIo);
  const uint32_t bytes_per_pixel = bits / 8, pitch = geometry.width * bytes_per_pixel;
  std::vector<uint8_t> buffer(size_t(pitch) * geometry.height, 0);
  uint32_t record[8] = {};
  std::vector<uint8_t> picture;
  SwsContext* scaler = nullptr;
  DecodeEach(movie, AVMEDIA_TYPE_VIDEO, {{"idct", "simple"}, {"threads", "1"}}, false, [&](int, AVFrame* frame) {
    const int w = frame->width, h = frame->height;
    const int x0 = geometry.x < 0 ? (int(geometry.width) - w) / 2 : geometry.x;
    const int y0 = geometry.x < 0 ? (int(geometry.height) - h) / 2 : geometry.y;
    picture.resize(size_t(w) * h * bytes_per_pixel);
    record[kMovieFrameWordIndex] = uint32_t(frames.size() + 1);
    OverlayCopy(*s, record, buffer.data(), pitch, geometry.height);
    scaler = sws_getCachedContext(scaler, w, h, AVPixelFormat(frame->format), w, h,
                                  bits == 16 ? AV_PIX_FMT_RGB565LE : AV_PIX_FMT_BGR0,
                                  SWS_BILINEAR | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr, nullptr, nullptr);
    uint8_t* planes[4] = {picture.data()};
    int strides[4] = {int(w * bytes_per_pixel)};
    sws_scale(scaler, frame->data, frame->linesize, 0, h, planes, strides);
    // Pixel by pixel, the part inside the buffer.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (x0 + x < int(geometry.width) && y0 + y < int(geometry.height))
          memcpy(&buffer[size_t(y0 + y) * pitch + size_t(x0 + x) * bytes_per_pixel],
                 &picture[(size_t(y) * w + x) * bytes_per_pixel], bytes_per_pixel);
    std::vector<uint8_t> shown(size_t(geometry.width) * geometry.height * 4);
    for (size_t i = 0; i < size_t(geometry.width) * geometry.height; ++i) {
      if (bits == 16) Widen565(uint16_t(buffer[2 * i] | buffer[2 * i + 1] << 8), &shown[4 * i]);
      else memcpy(&shown[4 * i], &buffer[4 * i], 3);  // the top byte stays 0
    }
    frames.push_back(shown);
    return true;
  });
  sws_freeContext(scaler);
  OverlayDestroy(s);
  return frames;
}

// The frames of a lossless output as bgr0, each decoded frame in turn, by
// the FFmpeg the tools link (the Windows tests run under Wine, where no
// ffmpeg command runs).
std::vector<std::vector<uint8_t>> DecodedFrames(const ScopedTempDir&, const std::string& movie,
                                                const Geometry& geometry = kDefaultGeometry) {
  std::vector<std::vector<uint8_t>> frames;
  const int w = int(geometry.width), h = int(geometry.height);
  SwsContext* scaler = nullptr;
  DecodeEach(movie, AVMEDIA_TYPE_VIDEO, {}, true, [&](int got, AVFrame* frame) {
    if (got < 0 || frame->width != w || frame->height != h) {
      ADD_FAILURE() << movie << ": a frame of " << frame->width << "x" << frame->height << ", not " << w << "x" << h;
      return false;
    }
    std::vector<uint8_t> bgr0(size_t(w) * h * 4);
    scaler = sws_getCachedContext(scaler, w, h, AVPixelFormat(frame->format), w, h, AV_PIX_FMT_BGR0,
                                  SWS_POINT | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr, nullptr, nullptr);
    uint8_t* planes[4] = {bgr0.data()};
    int strides[4] = {w * 4};
    sws_scale(scaler, frame->data, frame->linesize, 0, h, planes, strides);
    frames.push_back(std::move(bgr0));
    return true;
  });
  sws_freeContext(scaler);
  return frames;
}

// The first audio track of `movie` as interleaved 16-bit samples in its own
// rate and channels, decoded by the FFmpeg the tools link.
std::string DecodedAudio(const std::string& movie) {
  std::string samples;
  SwrContext* resampler = nullptr;
  DecodeEach(movie, AVMEDIA_TYPE_AUDIO, {}, true, [&](int got, AVFrame* frame) {
    if (got < 0) return false;
    if (!resampler &&
        (swr_alloc_set_opts2(&resampler, &frame->ch_layout, AV_SAMPLE_FMT_S16, frame->sample_rate, &frame->ch_layout,
                             AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr) < 0 ||
         swr_init(resampler) < 0)) {
      ADD_FAILURE() << movie << ": its audio can't be converted";
      return false;
    }
    std::vector<int16_t> chunk(size_t(frame->nb_samples) * size_t(frame->ch_layout.nb_channels));
    uint8_t* out[1] = {reinterpret_cast<uint8_t*>(chunk.data())};
    const int converted = swr_convert(resampler, out, frame->nb_samples,
                                      const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
    if (converted > 0)
      samples.append(reinterpret_cast<const char*>(chunk.data()),
                     size_t(converted) * size_t(frame->ch_layout.nb_channels) * 2);
    return true;
  });
  swr_free(&resampler);
  return samples;
}

// The names in the folder `path`, sorted, each on a line of its own.
std::string ListedNames(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::u8path(path)))
    names.push_back(entry.path().filename().u8string());
  std::sort(names.begin(), names.end());
  std::string listed;
  for (const std::string& name : names) listed += name + "\n";
  return listed;
}

// Pixels that differ, with the first few places, for a failure's message.
std::string Differences(const std::vector<uint8_t>& got, const std::vector<uint8_t>& expected,
                        uint32_t width = kBufferWidth) {
  if (got.size() != expected.size()) return "sizes differ";
  size_t count = 0;
  std::string places;
  for (size_t i = 0; i < got.size() / 4; ++i) {
    if (memcmp(&got[4 * i], &expected[4 * i], 4) == 0) continue;
    if (++count <= 5) places += " (" + std::to_string(i % width) + "," + std::to_string(i / width) + ")";
  }
  return count ? std::to_string(count) + " pixels differ, first at" + places : std::string();
}

// The subtitle band of a frame of the default buffer, rows 432 to 479:
// below every test movie centred in it, so what differs there is the
// overlay's drawing.
std::vector<uint8_t> Band(const std::vector<uint8_t>& frame) {
  const size_t first_row = kBufferHeight * 9 / 10, row_bytes = size_t(kBufferWidth) * 4;
  return std::vector<uint8_t>(frame.begin() + std::ptrdiff_t(first_row * row_bytes), frame.end());
}

int AudioStreams(const std::string& movie) {
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, movie.c_str(), nullptr, nullptr) < 0) return -1;
  avformat_find_stream_info(format, nullptr);
  int count = 0;
  for (unsigned i = 0; i < format->nb_streams; ++i)
    count += format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
  avformat_close_input(&format);
  return count;
}

struct PixelCase {
  const char* movie;
  uint32_t bits;
  Geometry geometry;
  // The movie's rectangle over the subtitle band of a buffer too low for
  // readable text: both warned of, the output made all the same.
  bool covers_band;
};

void PrintTo(const PixelCase& c, std::ostream* os) {
  *os << c.movie << " in " << c.bits << " bits, " << c.geometry.width << "x" << c.geometry.height;
}

class ZamopreviewPixels : public testing::TestWithParam<PixelCase> {};

TEST_P(ZamopreviewPixels, LosslessOutputIsTheOverlaysDrawingUnderEachFrame) {
  ZAMO_SKIP_WITHOUT_TEST_MOVIES();
  const PixelCase& c = GetParam();
  ScopedTempDir dir;
  const TestMovie* row = FindTestMovie(c.movie);
  ASSERT_NE(row, nullptr);
  std::string movie, error, out, err;
  ASSERT_TRUE(MakeTestMovie(*row, dir.path(), movie, error)) << error;
  const std::string font = dir.CopyFont(), subtitles = dir.Write("dialogue.sub", kSubtitles);
  const std::string output = dir.File("shown.mkv");
  const Geometry& g = c.geometry;
  std::vector<std::string> args = {"--font", font, "--bits", std::to_string(c.bits), movie, subtitles, "-o", output};
  if (g.x >= 0)
    args.insert(args.end(), {"--buffer", std::to_string(g.width) + "x" + std::to_string(g.height), "--at",
                             std::to_string(g.x) + "," + std::to_string(g.y)});
  // Warned of, each on a line of its own: the cue after every test movie's
  // end, and the geometry's faults; the output is made all the same.
  ASSERT_EQ(RunPreview(args, out, err), 1) << err;
  const std::vector<std::string> warnings = UntimedWarnings(err);
  ASSERT_EQ(warnings.size(), c.covers_band ? 3u : 1u) << err;
  EXPECT_EQ(warnings.back().rfind(subtitles + ":4: warning: cue 4 starts on frame 4000", 0), 0u) << err;
  if (c.covers_band) {
    EXPECT_EQ(warnings[1].rfind(movie + ": warning: the movie's " + std::to_string(row->width) + "x" +
                                    std::to_string(row->height) +
                                    " rectangle at 200,150 covers rows 216 to 239 of the subtitle band",
                                0),
              0u)
        << err;
    EXPECT_EQ(warnings[0].rfind(movie + ": warning: at 240 rows the text is 5 pixels tall", 0), 0u) << err;
  }

  const std::vector<std::vector<uint8_t>> expected = ExpectedFrames(movie, subtitles, font, c.bits, g);
  const std::vector<std::vector<uint8_t>> got = DecodedFrames(dir, output, g);
  ASSERT_EQ(int64_t(expected.size()), row->frames);
  ASSERT_EQ(got.size(), expected.size());
  for (size_t f = 0; f < got.size(); ++f) EXPECT_EQ(Differences(got[f], expected[f], g.width), "") << "frame " << f + 1;
  // The cue shows: frame 4 differs from frame 1 where the movie doesn't cover the band.
  EXPECT_NE(Differences(expected[3], expected[0], g.width), "");
  EXPECT_EQ(AudioStreams(output), row->audio_tracks);
}

INSTANTIATE_TEST_SUITE_P(Movies, ZamopreviewPixels,
                         testing::Values(PixelCase{"ffv1-15fps.mkv", 32, kDefaultGeometry, false},
                                         PixelCase{"ffv1-15fps.mkv", 16, kDefaultGeometry, false},
                                         PixelCase{"ffv1-23.976fps-silent.mkv", 32, kDefaultGeometry, false},
                                         PixelCase{"mpeg4-23.976fps.mp4", 32, kDefaultGeometry, false},
                                         PixelCase{"mpeg4-23.976fps.mp4", 16, kDefaultGeometry, false},
                                         PixelCase{"h264-15fps.avi", 32, kDefaultGeometry, false},
                                         PixelCase{"h264-23.976fps.avi", 16, kDefaultGeometry, false},
                                         PixelCase{"vp8-15fps.webm", 32, kDefaultGeometry, false},
                                         PixelCase{"vp8-23.976fps.webm", 16, kDefaultGeometry, false},
                                         // Clipped at the right and the bottom, over part of the band.
                                         PixelCase{"mpeg4-23.976fps.mp4", 32, {320, 240, 200, 150}, true},
                                         PixelCase{"vp8-23.976fps.webm", 16, {320, 240, 200, 150}, true}),
                         [](const testing::TestParamInfo<PixelCase>& info) {
                           std::string name = std::string(info.param.movie) + "_" + std::to_string(info.param.bits) +
                                              "_" + std::to_string(info.param.geometry.width);
                           for (char& ch : name)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

TEST(Zamopreview, InfoGivesTheRateAndFrameCountOfEveryTestMovie) {
  ZAMO_SKIP_WITHOUT_TEST_MOVIES();
  ScopedTempDir dir;
  for (const TestMovie& row : kTestMovies) {
    SCOPED_TRACE(row.name);
    std::string movie, error, out, err;
    ASSERT_TRUE(MakeTestMovie(row, dir.path(), movie, error)) << error;
    ASSERT_EQ(RunPreview({"--info", movie}, out, err), 0) << err;
    EXPECT_EQ(err, "") << "--info reads no subtitles, so none of the movie's own is missed";
    const std::vector<std::string> lines = Lines(out);
    ASSERT_EQ(lines.size(), 5u) << out;
    EXPECT_EQ(lines[0], "size: " + std::to_string(row.width) + "x" + std::to_string(row.height));
    EXPECT_EQ(
        lines[1].rfind(
            "frame rate: " + std::to_string(row.rate_numerator) + "/" + std::to_string(row.rate_denominator) + " (", 0),
        0u)
        << lines[1];
    EXPECT_EQ(lines[2], "frames: " + std::to_string(row.frames));
    EXPECT_EQ(lines[4].rfind("audio tracks: " + std::to_string(row.audio_tracks), 0), 0u) << lines[4];
  }
}

TEST(Zamopreview, InfoWritesTheDecimalRate) {
  ZAMO_SKIP_WITHOUT_TEST_MOVIES();
  ScopedTempDir dir;
  std::string movie, error, out, err;
  ASSERT_TRUE(MakeTestMovie(*FindTestMovie("mpeg4-23.976fps.mp4"), dir.path(), movie, error)) << error;
  ASSERT_EQ(RunPreview({"--info", movie}, out, err), 0) << err;
  EXPECT_EQ(Lines(out)[1], "frame rate: 24000/1001 (23.976 fps)");
}

std::vector<uint8_t> LoadPngAsBgr0(const std::string& path, int& width, int& height) {
  int channels = 0;
  std::unique_ptr<uint8_t, void (*)(void*)> rgb(stbi_load(path.c_str(), &width, &height, &channels, 3),
                                                stbi_image_free);
  std::vector<uint8_t> bgr0;
  if (!rgb) return bgr0;
  bgr0.resize(size_t(width) * height * 4);
  for (size_t i = 0; i < size_t(width) * height; ++i) {
    bgr0[4 * i] = rgb.get()[3 * i + 2];
    bgr0[4 * i + 1] = rgb.get()[3 * i + 1];
    bgr0[4 * i + 2] = rgb.get()[3 * i];
  }
  return bgr0;
}

TEST(Zamopreview, StillsAreTheListedFramesOfTheLosslessMovie) {
  ZAMO_SKIP_WITHOUT_TEST_MOVIES();
  ScopedTempDir dir;
  std::string movie, error, out, err;
  ASSERT_TRUE(MakeTestMovie(*FindTestMovie("h264-15fps.avi"), dir.path(), movie, error)) << error;
  const std::string font = dir.CopyFont(), subtitles = dir.Write("dialogue.sub", kSubtitles);
  ASSERT_EQ(RunPreview({"--font", font, "--bits", "16", movie, subtitles, "-o", dir.File("shown.mkv")}, out, err), 1)
      << "the cue after the movie's end is warned of: " << err;
  const std::vector<std::vector<uint8_t>> frames = DecodedFrames(dir, dir.File("shown.mkv"));
  ASSERT_EQ(frames.size(), 24u);
  // With the movie beside them every frame is painted; alone, the stills'
  // frames only, after frames left unpainted (1-3, 5-11, 14-23).
  for (const bool beside_the_movie : {true, false}) {
    SCOPED_TRACE(beside_the_movie ? "beside -o" : "alone");
    // A directory that isn't there yet is made.
    const std::string stills = dir.File(beside_the_movie ? "stills" : "alone");
    std::vector<std::string> args = {"--font",  font,       "--bits", "16",       movie,
                                     subtitles, "--stills", stills,   "--frames", "4,12-13,24"};
    if (beside_the_movie) args.insert(args.end(), {"-o", dir.File("beside.mkv")});
    ASSERT_EQ(RunPreview(args, out, err), 1) << err;
    const auto still_path = [&stills](int frame) {
      char name[32];
      snprintf(name, sizeof name, "/frame-%06d.png", frame);
      return stills + name;
    };
    for (int frame : {4, 12, 13, 24}) {
      SCOPED_TRACE(frame);
      int width = 0, height = 0;
      const std::vector<uint8_t> still = LoadPngAsBgr0(still_path(frame), width, height);
      ASSERT_EQ(width, int(kBufferWidth));
      ASSERT_EQ(height, int(kBufferHeight));
      EXPECT_EQ(Differences(still, frames[size_t(frame - 1)]), "");
    }
    int width = 0, height = 0;
    EXPECT_TRUE(LoadPngAsBgr0(still_path(5), width, height).empty());
    EXPECT_TRUE(LoadPngAsBgr0(still_path(11), width, height).empty());
  }
}

TEST(Zamopreview, AnEndedCueLeavesTheBandOnItsEndFrame) {
  ZAMO_SKIP_WITHOUT_TEST_MOVIES();
  ScopedTempDir dir;
  std::string movie, error, out, err;
  ASSERT_TRUE(MakeTestMovie(*FindTestMovie("h264-15fps.avi"), dir.path(), movie, error)) << error;
  const std::string font = dir.CopyFont(), subtitles = dir.Write("dialogue.sub", kSubtitles);
  ASSERT_EQ(
      RunPreview({"--font", font, movie, subtitles, "--stills", dir.File("stills"), "--frames", "8,9,18,19"}, out, err),
      1)
      << "the cue after the movie's end is warned of: " << err;
  const struct {
    int frame;
    bool ink;  // whether the band holds any drawn pixel
  } stills[] = {{8, true}, {9, false}, {18, true}, {19, false}};
  for (const auto& still : stills) {
    SCOPED_TRACE(still.frame);
    int width = 0, height = 0;
    char name[32];
    snprintf(name, sizeof name, "stills/frame-%06d.png", still.frame);
    const std::vector<uint8_t> band = Band(LoadPngAsBgr0(dir.File(name), width, height));
    ASSERT_EQ(height, int(kBufferHeight));
    const size_t lit = size_t(std::count_if(band.begin(), band.end(), [](uint8_t b) { return b != 0; }));
    EXPECT_EQ(lit != 0, still.ink) << lit << " bytes of the band are not 0";
  }
}

// --probe takes the movie's buffer, position and bits from the probe's
// record (the last play of the movie, found by its file name), and an
// option given by hand still wins: the stills are those of the same options
// given by hand, pixel for pixel; and the cue the software never had a copy
// call for is warned of, naming its line and the record's.
TEST(Zamopreview, ProbeGivesTheFramesOfTheRecordedGeometry) {
  ZAMO_SKIP_WITHOUT_TEST_MOVIES();
  ScopedTempDir dir;
  std::string movie, error, out, err;
  ASSERT_TRUE(MakeTestMovie(*FindTestMovie("h264-15fps.avi"), dir.path(), movie, error)) << error;
  const std::string font = dir.CopyFont(), subtitles = dir.Write("dialogue.sub", kSubtitles);
  const std::string record = dir.Write(
      "zamo-probe.txt",
      "open MOVIES\\H264-15FPS.AVI: subtitles MOVIES\\H264-15FPS.AVs (4 cues)\r\n"
      "copy MOVIES\\H264-15FPS.AVI: buffer pitch 2048, height 768, 32 bits (512x768); movie at 0,0; flags 0x4\r\n"
      "close MOVIES\\H264-15FPS.AVI: 2 copies, first frame 1, last frame 2; 0 frames skipped in 0 gaps; 0 backwards; "
      "0 repeated; 1 destination\r\n"
      "open MOVIES\\H264-15FPS.AVI: subtitles MOVIES\\H264-15FPS.AVs (4 cues)\r\n"
      "copy MOVIES\\H264-15FPS.AVI: buffer pitch 1600, height 600, 16 bits (800x600); movie at 40,50; "
      "flags 0x00000002\r\n"
      "close MOVIES\\H264-15FPS.AVI: 21 copies, first frame 1, last frame 24; 3 frames skipped in 1 gaps: 3-5; "
      "0 backwards; 0 repeated; 1 destination\r\n"
      "missed MOVIES\\H264-15FPS.AVI: cue 1 (line 1) starts on frame 3, which was never copied: it was not shown\r\n");
  const std::string frames = "3,12,18";
  struct Run {
    const char* name;
    std::vector<std::string> probed, by_hand;
  };
  const Run runs[] = {
      {"the record's geometry", {"--probe", record}, {"--buffer", "800x600", "--at", "40,50", "--bits", "16"}},
      {"--bits and --at given win",
       {"--probe", record, "--bits", "32", "--at", "0,0"},
       {"--buffer", "800x600", "--at", "0,0", "--bits", "32"}},
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(run.name);
    std::vector<std::string> args = {"--font", font, movie, subtitles, "--frames", frames, "--stills"};
    std::vector<std::string> probed = args, by_hand = args;
    probed.push_back(dir.File("probed"));
    probed.insert(probed.end(), run.probed.begin(), run.probed.end());
    by_hand.push_back(dir.File("by-hand"));
    by_hand.insert(by_hand.end(), run.by_hand.begin(), run.by_hand.end());
    std::filesystem::remove_all(dir.File("probed"));
    std::filesystem::remove_all(dir.File("by-hand"));
    err.clear();
    ASSERT_EQ(RunPreview(probed, out, err), 1) << err;
    EXPECT_NE(err.find("MOVIES\\H264-15FPS.AVs:1: warning: cue 1 starts on frame 3, for which the software never "
                       "made a copy call (" +
                       record + ":7): it is not shown\n"),
              std::string::npos)
        << err;
    std::string by_hand_err;
    ASSERT_EQ(RunPreview(by_hand, out, by_hand_err), 1) << "the cue after the movie's end: " << by_hand_err;
    for (const char* still : {"frame-000003.png", "frame-000012.png", "frame-000018.png"}) {
      SCOPED_TRACE(still);
      int width = 0, height = 0, hand_width = 0, hand_height = 0;
      const std::vector<uint8_t> got = LoadPngAsBgr0(dir.File(std::string("probed/") + still), width, height);
      const std::vector<uint8_t> want =
          LoadPngAsBgr0(dir.File(std::string("by-hand/") + still), hand_width, hand_height);
      ASSERT_EQ(width, 800);
      ASSERT_EQ(height, 600);
      EXPECT_EQ(Differences(got, want, 800), "");
    }
  }

  // A record without the movie, or with damage, is a warning, never a refusal.
  dir.Write("other.txt", "open outro.bik: subtitles outro.bis (no subtitle file)\nnot a record's line\n");
  err.clear();
  EXPECT_EQ(RunPreview({"--font", font, movie, subtitles, "--frames", "3", "--stills", dir.File("other"), "--probe",
                        dir.File("other.txt")},
                       out, err),
            1);
  EXPECT_NE(err.find(dir.File("other.txt") + ": warning: line 2: not a line of the probe's record: \"not a "
                                             "record's line\"\n"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find(dir.File("other.txt") +
                     ": warning: no play of h264-15fps.avi in the record: the preview takes the options' geometry\n"),
            std::string::npos)
      << err;
}

// --- the sheet

// A sheet's page as the tool wrote it, 8-bit RGB.
std::vector<uint8_t> LoadPngAsRgb(const std::string& path, int& width, int& height) {
  int channels = 0;
  std::unique_ptr<uint8_t, void (*)(void*)> rgb(stbi_load(path.c_str(), &width, &height, &channels, 3),
                                                stbi_image_free);
  if (!rgb) return {};
  return std::vector<uint8_t>(rgb.get(), rgb.get() + size_t(width) * height * 3);
}

// A picture whose pixels are `channels` bytes, RGB first (BGR when `bgr`).
struct Region {
  const std::vector<uint8_t>& pixels;
  uint32_t width, channels;
  bool bgr;
};
// The pixels of the `w` x `h` rectangle at x0, y0 of `got` (RGB) unlike
// those of the one at wx, wy of `want`: their count and the first few places
// in `got`; empty when none is.
std::string RegionDifferences(const Region& got, uint32_t x0, uint32_t y0, const Region& want, uint32_t wx, uint32_t wy,
                              uint32_t w, uint32_t h) {
  size_t count = 0;
  std::string places;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      const uint8_t* a = &got.pixels[(size_t(y0 + y) * got.width + x0 + x) * got.channels];
      const uint8_t* b = &want.pixels[(size_t(wy + y) * want.width + wx + x) * want.channels];
      const bool same = want.bgr ? a[0] == b[2] && a[1] == b[1] && a[2] == b[0] : memcmp(a, b, 3) == 0;
      if (same) continue;
      if (++count <= 5) places += " (" + std::to_string(x0 + x) + "," + std::to_string(y0 + y) + ")";
    }
  return count ? std::to_string(count) + " pixels differ, first at" + places : std::string();
}

// What subcheck says of each cue's frames, at the buffer's height and
// pitch: the first and last frame drawn, 0 and 0 for "never shown".
struct CueFrames {
  int64_t first, last;
};
std::vector<CueFrames> SubcheckFrames(const std::string& font, const std::string& subtitles, uint32_t height,
                                      uint32_t pitch) {
  const std::vector<std::string> args = {
      "subcheck", "--font", font, "--height", std::to_string(height), "--pitch", std::to_string(pitch), subtitles};
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  std::string out, err;
  zamo::subcheck::RunSubcheck(int(argv.size()), argv.data(), &out, &err);
  std::vector<CueFrames> frames;
  for (const std::string& line : Lines(out)) {
    unsigned cue = 0, source_line = 0;
    long long first = 0, last = 0;
    int at = 0;
    if (sscanf(line.c_str(), "cue %u (line %u): %n", &cue, &source_line, &at) < 2 || at == 0) continue;
    const char* rest = line.c_str() + at;
    if (sscanf(rest, "frames %lld to %lld:", &first, &last) == 2) frames.push_back({first, last});
    else if (sscanf(rest, "frame %lld:", &first) == 1) frames.push_back({first, first});
    else if (strncmp(rest, "never shown", 11) == 0) frames.push_back({0, 0});
    else ADD_FAILURE() << "subcheck's line names no frames: " << line;
  }
  return frames;
}

// Cues of every kind a tile shows: drawn on some frames, never shown as
// another still shows, drawn in three lines, drawn on one frame before the
// cue above it in the file, and after every test movie's end. The file's
// line of each is its cue's number.
const char kSheetSubtitles[] =
    "{3}{9}Where were you last night?\n"
    "{5}{7}Never: the cue before still shows\n"
    "{14}{20}Out. Walking by the river, as ever, from the old mill past the bridge and the church, then back along "
    "the towpath where the boats are moored for the winter, until it was too dark to see the water at all.\n"
    "{12}{13}One frame\n"
    "{4000}{4010}After the movie's end\n";
const uint32_t kSheetCues = 5, kThreeLineCue = 3;

struct SheetCase {
  const char* what;
  const char* movie;
  uint32_t bits;
  Geometry geometry;
  // Cues whose lines the movie paints over, as a bit each (1 << cue).
  uint32_t hidden;
};

void PrintTo(const SheetCase& c, std::ostream* os) { *os << c.what; }

class ZamopreviewSheet : public testing::TestWithParam<SheetCase> {};

// Each tile is the tool's own drawing of what the test expects: the
// thumbnail and the strip of the buffer composed by the test's own chain on
// the cue's first frame, the frames subcheck names, and whether the movie
// hides the cue; the strip is also held to the composed rows directly.
TEST_P(ZamopreviewSheet, TilesShowTheBandAsComposedAndTheFramesSubcheckNames) {
  ZAMO_SKIP_WITHOUT_TEST_MOVIES();
  const SheetCase& c = GetParam();
  const Geometry& g = c.geometry;
  ScopedTempDir dir;
  const TestMovie* row = FindTestMovie(c.movie);
  ASSERT_NE(row, nullptr);
  std::string movie, error, out, err;
  ASSERT_TRUE(MakeTestMovie(*row, dir.path(), movie, error)) << error;
  const std::string font = dir.CopyFont(), subtitles = dir.Write("dialogue.sub", kSheetSubtitles);
  const std::string sheet = dir.File("sheet.png");
  std::vector<std::string> args = {"--font", font,      "--bits",  std::to_string(c.bits),
                                   movie,    subtitles, "--sheet", sheet};
  if (g.x >= 0 || g.width != kBufferWidth)
    args.insert(args.end(), {"--buffer", std::to_string(g.width) + "x" + std::to_string(g.height)});
  if (g.x >= 0) args.insert(args.end(), {"--at", std::to_string(g.x) + "," + std::to_string(g.y)});
  // 1: the cue never shown and the one after the movie's end are warned of.
  ASSERT_EQ(RunPreview(args, out, err), 1) << err;
  EXPECT_NE(err.find(sheet + ": 2 cues never shown (2, 5): empty tiles on " + sheet + "\n"), std::string::npos) << err;

  const std::vector<CueFrames> named = SubcheckFrames(font, subtitles, g.height, g.width * c.bits / 8);
  ASSERT_EQ(named.size(), kSheetCues);
  const std::vector<std::vector<uint8_t>> composed =
      ExpectedFrames(movie, subtitles, font, c.bits, g.x < 0 ? Geometry{g.width, g.height, -1, -1} : g);
  ASSERT_EQ(int64_t(composed.size()), row->frames);

  // The composed frames are bgr0; the tiles take them as a 32-bit buffer.
  const zamo::zamopreview::PreviewGeometry tool = {g.width, g.height, c.bits, 0, 0, 0, 0, g.width * c.bits / 8};
  zamo::zamopreview::PreviewGeometry as_bgr0 = tool;
  as_bgr0.bits = 32;
  as_bgr0.pitch = g.width * 4;
  std::vector<zamo::zamopreview::SheetTile> tiles, never;
  for (uint32_t cue = 1; cue <= kSheetCues; ++cue) {
    SCOPED_TRACE("cue " + std::to_string(cue));
    zamo::zamopreview::SheetTile tile = {cue, cue, 0, 0, 0, 0, false, {}, {}};
    sscanf(Lines(kSheetSubtitles)[cue - 1].c_str(), "{%d}{%d}", &tile.start_frame, &tile.end_frame);
    // Shown when subcheck draws it on the movie's frames; it never draws past them here.
    if (named[cue - 1].first == 0 || named[cue - 1].first > row->frames) {
      never.push_back(tile);
      continue;
    }
    ASSERT_LE(named[cue - 1].last, row->frames);
    tile.first_shown = named[cue - 1].first;
    tile.last_shown = named[cue - 1].last;
    tile.hidden_by_movie = (c.hidden >> cue & 1) != 0;
    const uint8_t* buffer = composed[size_t(tile.first_shown - 1)].data();
    tile.thumbnail = zamo::zamopreview::MakeThumbnail(as_bgr0, buffer);
    tile.strip = zamo::zamopreview::MakeSheetStrip(as_bgr0, buffer);
    tiles.push_back(tile);
  }
  ASSERT_EQ(tiles.size(), 3u);
  // In the order the cues are first shown, then those never shown.
  std::stable_sort(tiles.begin(), tiles.end(),
                   [](const auto& a, const auto& b) { return a.first_shown < b.first_shown; });
  tiles.insert(tiles.end(), never.begin(), never.end());
  const double fps = double(row->rate_numerator) / double(row->rate_denominator);

  int width = 0, height = 0;
  const std::vector<uint8_t> page = LoadPngAsRgb(sheet, width, height);
  ASSERT_FALSE(page.empty());
  uint32_t want_width = 0, want_height = 0;
  const std::vector<uint8_t> want = zamo::zamopreview::DrawSheet(tool, tiles, fps, want_width, want_height);
  ASSERT_EQ(uint32_t(width), want_width);
  ASSERT_EQ(uint32_t(height), want_height);
  EXPECT_EQ(RegionDifferences({page, want_width, 3, false}, 0, 0, {want, want_width, 3, false}, 0, 0, want_width,
                              want_height),
            "");

  // Every row of the band, at full size, as the software shows the frame.
  const uint32_t top = zamo::zamopreview::SheetStripTop(tool);
  EXPECT_LE(top, g.height * kBandRowNumerator / kBandRowDenominator);
  const zamo::zamopreview::SheetPageLayout layout = zamo::zamopreview::LayOutSheetPage(tool, tiles.size());
  for (size_t i = 0; i < tiles.size() && tiles[i].first_shown; ++i) {
    SCOPED_TRACE("cue " + std::to_string(tiles[i].cue));
    const zamo::zamopreview::SheetTilePlace& place = layout.tiles[i];
    const std::vector<uint8_t>& frame = composed[size_t(tiles[i].first_shown - 1)];
    EXPECT_EQ(RegionDifferences({page, uint32_t(width), 3, false}, place.x, place.strip_y, {frame, g.width, 4, true}, 0,
                                top, g.width, g.height - top),
              "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Geometries, ZamopreviewSheet,
    testing::Values(SheetCase{"letterboxed", "mpeg4-23.976fps.mp4", 32, kDefaultGeometry, 0},
                    SheetCase{"letterboxed_16_bits", "ffv1-15fps.mkv", 16, kDefaultGeometry, 0},
                    SheetCase{"full_frame", "mpeg4-23.976fps.mp4", 32, {320, 240, -1, -1}, ~0u},
                    // The movie's last rows over the band's foot: only three lines reach down to it.
                    SheetCase{"band_foot_covered", "ffv1-15fps.mkv", 32, {320, 240, 80, 228}, 1u << kThreeLineCue}),
    [](const testing::TestParamInfo<SheetCase>& info) { return std::string(info.param.what); });

// A thumbnail's pixel is the mean of its block of 4 x 4 buffer pixels (the
// last partial block left out, unless it is the only one), in 16- and
// 32-bit buffers, with a pitch wider than the rows.
TEST(Zamopreview, SheetThumbnailIsTheMeanOfEachBlock) {
  struct Size {
    uint32_t width, height;
  };
  const Size sizes[] = {{16, 8}, {13, 7}, {3, 2}, {1, 1}, {9, 3}};
  for (uint32_t bits : {16u, 32u}) {
    for (const Size& size : sizes) {
      SCOPED_TRACE(std::to_string(bits) + "-bit " + std::to_string(size.width) + "x" + std::to_string(size.height));
      const uint32_t bytes_per_pixel = bits / 8, pitch = size.width * bytes_per_pixel + 6;
      std::vector<uint8_t> buffer(size_t(pitch) * size.height);
      for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = uint8_t(i * 37 + (i >> 3) * 11);
      const zamo::zamopreview::PreviewGeometry g = {size.width, size.height, bits, 0, 0, 0, 0, pitch};
      const uint32_t w = std::max(1u, size.width / 4), h = std::max(1u, size.height / 4);
      std::vector<uint8_t> want(size_t(w) * h * 3);
      for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
          uint32_t sums[3] = {0, 0, 0}, count = 0;
          for (uint32_t by = y * 4; by < std::min(size.height, y * 4 + 4); ++by)
            for (uint32_t bx = x * 4; bx < std::min(size.width, x * 4 + 4); ++bx) {
              const uint8_t* p = &buffer[size_t(by) * pitch + size_t(bx) * bytes_per_pixel];
              uint8_t rgb[4] = {p[2], p[1], p[0], 0};
              if (bits == 16) {
                uint8_t wide[4];
                Widen565(uint16_t(p[0] | p[1] << 8), wide);
                rgb[0] = wide[2];
                rgb[1] = wide[1];
                rgb[2] = wide[0];
              }
              for (int c = 0; c < 3; ++c) sums[c] += rgb[c];
              ++count;
            }
          for (int c = 0; c < 3; ++c) want[(size_t(y) * w + x) * 3 + c] = uint8_t(sums[c] / count);
        }
      const std::vector<uint8_t> got = zamo::zamopreview::MakeThumbnail(g, buffer.data());
      ASSERT_EQ(want.size(), got.size());
      size_t differ = 0, first = 0;
      for (size_t i = 0; i < got.size(); ++i)
        if (got[i] != want[i] && differ++ == 0) first = i / 3;
      EXPECT_EQ(0u, differ) << differ << " channels differ, the first at pixel (" << first % w << ", " << first / w
                            << ")";
    }
  }
}

TEST(Zamopreview, SheetLabelsNameTheFramesAsSubcheckDoesWithTheirTimes) {
  using zamo::zamopreview::SheetTile;
  const struct {
    SheetTile tile;
    double fps;
    std::vector<std::string> label;
  } cases[] = {
      {{3, 12, 16, 49, 16, 48, false, {}, {}},
       24,
       {"CUE 3  LINE 12", "SHOWN", "FRAMES 16 TO 48", "0:00:00.625 TO 0:00:02.000"}},
      {{3, 12, 16, 49, 16, 48, true, {}, {}},
       24,
       {"CUE 3  LINE 12", "HIDDEN BY THE MOVIE", "FRAMES 16 TO 48", "0:00:00.625 TO 0:00:02.000"}},
      {{1, 0, 30, 31, 30, 30, false, {}, {}}, 24000 / 1001.0, {"CUE 1", "SHOWN", "FRAME 30", "0:00:01.210"}},
      {{7, 9, 4000, 4010, 0, 0, false, {}, {}},
       25,
       {"CUE 7  LINE 9", "NEVER SHOWN", "STARTS ON FRAME 4000", "0:02:39.960"}},
      // No rate, no times.
      {{2, 2, 5, 9, 5, 8, false, {}, {}}, 0, {"CUE 2  LINE 2", "SHOWN", "FRAMES 5 TO 8", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label[2]);
    EXPECT_EQ(zamo::zamopreview::SheetLabel(c.tile, c.fps), c.label);
  }
}

// The tiles of a sheet page of a buffer `width` x `height`: each place of
// its grid whose top left pixel is not the page's background.
int PageTiles(const std::string& page, uint32_t width, uint32_t height) {
  int page_width = 0, page_height = 0;
  const std::vector<uint8_t> sheet = LoadPngAsRgb(page, page_width, page_height);
  if (sheet.empty()) return -1;
  const zamo::zamopreview::PreviewGeometry g = {width, height, 32, 0, 0, 0, 0, width * 4};
  const zamo::zamopreview::SheetPageLayout grid = zamo::zamopreview::LayOutSheetPage(g, 8);
  const uint32_t step_x = grid.tiles[1].x - grid.tiles[0].x, step_y = grid.tiles[4].y - grid.tiles[0].y;
  int tiles = 0;
  for (uint32_t y = grid.tiles[0].y; y < uint32_t(page_height); y += step_y)
    for (uint32_t x = grid.tiles[0].x; x < uint32_t(page_width); x += step_x)
      tiles += sheet[(size_t(y) * page_width + x) * 3] != 32;
  return tiles;
}

TEST(Zamopreview, SheetPagesAreNamedBeforeTheExtension) {
  const struct {
    const char* sheet;
    uint32_t page;
    const char* path;
  } cases[] = {
      {"sheet.png", 1, "sheet.png"},
      {"sheet.png", 2, "sheet-2.png"},
      {"out/cues.v2.png", 12, "out/cues.v2-12.png"},
      {"out.d/sheet", 3, "out.d/sheet-3"},
      {"out/.png", 2, "out/.png-2"},
  };
  for (const auto& c : cases) EXPECT_EQ(zamo::zamopreview::SheetPagePath(c.sheet, c.page), c.path) << c.sheet;
}

struct PagesCase {
  int shown, never;        // cues of one frame each, and cues after the movie's end
  std::vector<int> tiles;  // of sheet.png, sheet-2.png, ...
  const char* never_line;  // what the line of the cues never shown ends with; null: none
  uint32_t width, height;  // the buffer
};

TEST(Zamopreview, SheetComesInPagesOfAHundredTilesOrFewerForALargeBuffer) {
  ZAMO_SKIP_WITHOUT_TEST_MOVIES();
  ScopedTempDir dir;
  // A small, long, silent movie: one cue a frame.
  std::string movie, error, out, err;
  ASSERT_TRUE(MakeTestMovie(*FindTestMovie("ffv1-25fps-long.mkv"), dir.path(), movie, error)) << error;
  const std::string font = dir.CopyFont();
  const PagesCase cases[] = {
      {2, 0, {2}, nullptr, kBufferWidth, kBufferHeight},
      {205, 3, {100, 100, 8}, ": empty tiles on PAGE3", kBufferWidth, kBufferHeight},
      {205, 101, {100, 100, 5}, ": no tiles, as more than 100 would not fit on one page", kBufferWidth, kBufferHeight},
      {200, 0, {100, 100}, nullptr, kBufferWidth, kBufferHeight},
      // A tile of a large buffer holds its band at full size: fewer to a page.
      {95, 3, {46, 46, 6}, ": empty tiles on PAGE3", 1280, 720},
      {95, 47, {46, 46, 3}, ": no tiles, as more than 46 would not fit on one page", 1280, 720},
  };
  for (const PagesCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.shown) + " shown, " + std::to_string(c.never) + " never");
    ScopedTempDir pages;
    std::string cues;
    for (int i = 1; i <= c.shown; ++i) cues += "{" + std::to_string(i) + "}{" + std::to_string(i + 1) + "}Cue\n";
    for (int i = 0; i < c.never; ++i)
      cues += "{" + std::to_string(1000 + i) + "}{" + std::to_string(1001 + i) + "}Late\n";
    const std::string subtitles = pages.Write("cues.sub", cues), sheet = pages.File("sheet.png");
    const std::string buffer = std::to_string(c.width) + "x" + std::to_string(c.height);
    const zamo::ExitStatus status =
        RunPreview({"--font", font, "--buffer", buffer, movie, subtitles, "--sheet", sheet}, out, err);
    // One-frame cues: each too short to read, warned of as subcheck warns.
    EXPECT_EQ(status, 1) << err;
    for (size_t page = 0; page < c.tiles.size(); ++page) {
      const std::string name = page == 0 ? sheet : pages.File("sheet-" + std::to_string(page + 1) + ".png");
      EXPECT_EQ(PageTiles(name, c.width, c.height), c.tiles[page]) << name;
    }
    EXPECT_EQ(ReadFileBytes(pages.File("sheet-" + std::to_string(c.tiles.size() + 1) + ".png")), "");
    if (!c.never_line) continue;
    std::string ending = c.never_line;
    if (ending.find("PAGE3") != std::string::npos) ending.replace(ending.find("PAGE3"), 5, pages.File("sheet-3.png"));
    const std::string never = sheet + ": " + std::to_string(c.never) + " cues never shown (" +
                              std::to_string(c.shown + 1) + "-" + std::to_string(c.shown + c.never) + ")" + ending;
    EXPECT_NE(err.find(never + "\n"), std::string::npos) << err;
  }
}

struct ErrorCase {
  std::vector<std::string> args;  // MOVIE stands for the movie, OUT for an output beside it
  const char* named;              // what the one line names
};

TEST(Zamopreview, ErrorsExitTwoWithOneLineNamingTheOptionOrFile) {
  ZAMO_SKIP_WITHOUT_TEST_MOVIES();
  ScopedTempDir dir;
  std::string movie, error, out, err;
  ASSERT_TRUE(MakeTestMovie(*FindTestMovie("ffv1-15fps.mkv"), dir.path(), movie, error)) << error;
  const std::string font = dir.CopyFont();
  const std::string text = dir.Write("notes.mkv", "not a movie at all\n");
  // Cues without a warning, so that the error is the one line said.
  const std::string cues = dir.Write("dialogue.sub", "{3}{20}Where were you?\n");
  const std::vector<ErrorCase> cases = {
      {{"--buffer", "640", "MOVIE", "-o", "OUT.mkv"}, "--buffer 640"},
      {{"--buffer", "0x480", "MOVIE", "-o", "OUT.mkv"}, "--buffer 0x480"},
      {{"--buffer", "320x240", "--at", "320,0", "MOVIE", "-o", "OUT.mkv"}, "--at 320,0"},
      {{"--at", "700,10", "MOVIE", "-o", "OUT.mkv"}, "--at 700,10"},
      {{"--at", "-5,10", "MOVIE", "-o", "OUT.mkv"}, "--at"},
      {{"--bits", "24", "MOVIE", "-o", "OUT.mkv"}, "--bits 24"},
      {{"--frames", "10-3", "MOVIE", "-o", "OUT.mkv"}, "--frames 10-3"},
      {{"--frames", "0", "MOVIE", "-o", "OUT.mkv"}, "--frames 0"},
      {{"--frames", "3,,4", "MOVIE", "-o", "OUT.mkv"}, "--frames 3,,4"},
      {{"--codepage", "klingon", "MOVIE", "-o", "OUT.mkv"}, "--codepage klingon"},
      {{"MOVIE"}, "nothing to make"},
      {{"MOVIE", "-o", "OUT.avi"}, "OUT.avi"},
      {{"MOVIE", "-o", "MOVIE"}, "MOVIE"},
      {{"MOVIE", "--stills", "OUT-missing/frames"}, "OUT-missing/frames"},
      {{"MOVIE", "--stills", "MOVIE"}, "MOVIE"},
      {{text, "-o", "OUT.mkv"}, "notes.mkv"},
      {{dir.File("absent.mkv"), "-o", "OUT.mkv"}, "absent.mkv"},
      {{"--info", text}, "notes.mkv"},
      {{"--info", "MOVIE", cues}, "--info takes no SUBTITLES"},
      {{"MOVIE", dir.File("absent.sub"), "-o", "OUT.mkv"}, "absent.sub"},
      {{"--font", dir.File("absent.ttf"), "MOVIE", cues, "-o", "OUT.mkv"}, "absent.ttf: not found"},
      {{"--font", text, "MOVIE", cues, "-o", "OUT.mkv"}, "notes.mkv: cannot be opened as a font"},
      // Sizes the memory or the encoder can't take, refused before a frame is decoded.
      {{"--buffer", "65535x65535", "MOVIE", cues, "--sheet", "OUT.png"},
       "--buffer 65535x65535: its 32-bit pixels take 16384 MiB, more than the 256 MiB a buffer may take"},
      {{"--buffer", "16384x8193", "--bits", "16", "MOVIE", cues, "--play"}, "more than the 256 MiB"},
      {{"--buffer", "8000x8000", "MOVIE", cues, "-o", "OUT.mkv"}, "the ffv1 encoder can't code a 8000x8000 buffer"},
      {{"--buffer", "3x3", "MOVIE", cues, "-o", "OUT.mkv"}, "need at least 4x4 pixels"},
      {{"--buffer", "1x1", "MOVIE", cues, "-o", "OUT.mkv"}, "the ffv1 encoder can't code a 1x1 buffer"},
      {{"--buffer", "16384x16", "MOVIE", cues, "-o", "OUT.webm"}, "VP8 takes sides of at most 16383 pixels"},
      {{"--buffer", "8192x16", "MOVIE", cues, "-o", "OUT.mp4"}, "MPEG-4 Part 2 takes sides of at most 8191 pixels"},
  };
  const std::string out_base = dir.File("out");
  for (const ErrorCase& c : cases) {
    // The committed font unless the case names its own.
    std::vector<std::string> args;
    if (c.args[0] != "--font") args = {"--font", font};
    std::string shown;
    for (std::string arg : c.args) {
      if (arg == "MOVIE") arg = movie;
      if (arg.rfind("OUT", 0) == 0) arg = out_base + arg.substr(3);
      args.push_back(arg);
      shown += arg + " ";
    }
    SCOPED_TRACE(shown);
    EXPECT_EQ(RunPreview(args, out, err), 2);
    ASSERT_EQ(Lines(err).size(), 1u) << err;
    std::string named = c.named;
    if (named == "MOVIE") named = movie;
    if (named.rfind("OUT", 0) == 0) named = out_base + named.substr(3);
    EXPECT_NE(err.find(named), std::string::npos) << err;
    EXPECT_EQ(ReadFileBytes(out_base + ".mkv"), "");
    EXPECT_EQ(ReadFileBytes(out_base + ".png"), "");
  }
}

TEST(Zamopreview, FramesPastTheMoviesEndAreWarnedOfNamingTheLastFrame) {
  ZAMO_SKIP_WITHOUT_TEST_MOVIES();
  ScopedTempDir dir;
  std::string movie, error, out, err;
  ASSERT_TRUE(MakeTestMovie(*FindTestMovie("ffv1-15fps.mkv"), dir.path(), movie, error)) << error;
  const std::string font = dir.CopyFont(), cues = dir.Write("dialogue.sub", "{3}{20}Where were you?\n");
  struct Case {
    const char* frames;
    int status;
    std::vector<int> written;
  };
  const Case cases[] = {{"28-40", 1, {28, 29, 30}}, {"50", 1, {}}, {"5,30", 0, {5, 30}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    ScopedTempDir stills;
    EXPECT_EQ(RunPreview({"--font", font, movie, cues, "--stills", stills.path(), "--frames", c.frames}, out, err),
              c.status);
    if (c.status) {
      EXPECT_EQ(err, movie + ": warning: --frames " + c.frames +
                         " goes past the movie's last frame 30 (0:00:01.933): no still after it\n");
    } else {
      EXPECT_EQ(err, "");
    }
    std::string listed;
    for (int frame : c.written) {
      char name[32];
      snprintf(name, sizeof name, "frame-%06d.png\n", frame);
      listed += name;
    }
    EXPECT_EQ(ListedNames(stills.path()), listed);
  }
}

using zamo::FileIdentity;
using zamo::InspectPath;
using zamo::kPathMissing;
using zamo::kPlatformFoldsNameCase;
using zamo::PlatformIsDirectory;
using zamo::PlatformMakeDirectory;

// Every output of a run names a file of its own, compared as an output is
// with its inputs, whether it exists yet or not; the refusal comes before
// the movie is read (here it is no movie at all), and nothing is made: no
// file, no stills directory. A sheet named `sheet.png` stands for its pages
// `sheet-2.png` on.
TEST(Zamopreview, OutputsThatNameOneFileAreRefusedBeforeAnythingIsMade) {
  struct Case {
    const char* what;
    std::vector<std::string> args;  // after "--font subfont.ttf movie.mkv"
    std::vector<std::string> dirs;  // made first
    std::string line;               // the one line said, after "zamopreview: "
  };
  const std::string own = "; give each output a name of its own";
  const std::string among = " under a still's name (frame-NNNNNN.png)" + own;
  std::vector<Case> cases = {
      {"-o and --sheet of one name",
       {"-o", "same.mkv", "--sheet", "same.mkv"},
       {},
       "-o same.mkv and --sheet same.mkv name one file" + own},
      {"-o and --sheet, one by ./",
       {"-o", "same.mkv", "--sheet", "./same.mkv"},
       {},
       "-o same.mkv and --sheet ./same.mkv name one file" + own},
      {"-o named as a later page of --sheet",
       {"--sheet", "sheet.mkv", "-o", "sheet-2.mkv"},
       {},
       "-o sheet-2.mkv is the name of page 2 of --sheet sheet.mkv" + own},
      {"--sheet named as a still, its directory not made yet",
       {"--stills", "st", "--sheet", "st/frame-000001.png"},
       {},
       "--sheet st/frame-000001.png would be written among the stills of --stills st" + among},
      {"--sheet named as a still by another path to the directory, whatever --frames says",
       {"--stills", "st", "--frames", "3", "--sheet", "st/../st/frame-000007.png"},
       {"st"},
       "--sheet st/../st/frame-000007.png would be written among the stills of --stills st" + among},
      {"a still named as SUBTITLES",
       {"st/frame-000002.png", "--stills", "st/"},
       {"st"},
       "--stills st/ would write a still over the input st/frame-000002.png; nothing written"},
  };
  // Where names differ in letter case alone, they name one file.
  if (kPlatformFoldsNameCase) {
    cases.push_back({"-o and --sheet of one name in other capitals",
                     {"-o", "Same.mkv", "--sheet", "same.MKV"},
                     {},
                     "-o Same.mkv and --sheet same.MKV name one file" + own});
    cases.push_back({"--sheet named as a still in capitals",
                     {"--stills", "st", "--sheet", "ST/FRAME-000001.PNG"},
                     {},
                     "--sheet ST/FRAME-000001.PNG would be written among the stills of --stills st" + among});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedTempDir dir(true);
    dir.Write("movie.mkv", "not a movie: the run must end before it is read\n");
    for (const std::string& made : c.dirs) ASSERT_TRUE(PlatformMakeDirectory(made.c_str()));
    std::vector<std::string> args = {"--font", "subfont.ttf", "movie.mkv"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::string out, err;
    EXPECT_EQ(RunPreview(args, out, err), 2);
    EXPECT_EQ(err, "zamopreview: " + c.line + "\n");
    FileIdentity ignored;
    for (const char* made : {"same.mkv", "sheet.mkv", "sheet-2.mkv", "Same.mkv"})
      EXPECT_EQ(InspectPath(made, ignored), kPathMissing) << made;
    if (c.dirs.empty()) {
      EXPECT_FALSE(PlatformIsDirectory("st"));
    }
  }
}

// A sheet beside the stills, outside their names, is no collision; a run
// that then fails (the movie is none) leaves no stills directory behind.
TEST(Zamopreview, AFailedRunLeavesNoStillsDirectory) {
  ScopedTempDir dir(true);
  dir.Write("movie.mkv", "not a movie at all\n");
  std::string out, err;
  EXPECT_EQ(RunPreview({"--font", "subfont.ttf", "movie.mkv", "--stills", "st", "--sheet", "st/sheet.png"}, out, err),
            2);
  EXPECT_NE(err.find("movie.mkv"), std::string::npos) << err;
  EXPECT_EQ(err.find("name of its own"), std::string::npos) << err;
  EXPECT_FALSE(PlatformIsDirectory("st"));
}

// A subtitle file other than the overlay's, converted in memory, against
// the same cues converted by subconv beforehand at the movie's rate.
struct ConversionCase {
  const char* what;
  const char* srt;       // UTF-8
  const char* codepage;  // the page of the font subfont makes; null: the committed font
  const char* lacked;    // how many of its characters ISO 8859-1 lacks
};

const ConversionCase kConversionCases[] = {
    {"SubRip at the movie's 24000/1001 rate",
     "1\n00:00:00,250 --> 00:00:00,900\nWho left the lamp on?\n\n"
     "2\n00:00:01,000 --> 00:00:01,700\n<i>Not me.</i> Ask\nthe keeper.\n",
     nullptr, nullptr},
    {"Russian SubRip in windows-1251 with the font for that page",
     "1\n00:00:00,250 --> 00:00:00,900\n\xD0\x93\xD0\xB4\xD0\xB5 \xD1\x84\xD0\xBE\xD0\xBD\xD0\xB0\xD1\x80\xD1"
     "\x8C?\n\n2\n00:00:01,000 --> 00:00:01,700\n\xD0\xA3 \xD1\x81\xD1\x82\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB6"
     "\xD0\xB0.\n",
     "windows-1251", "17"},
    {"Polish SubRip with the font for windows-1250",
     "1\n00:00:00,250 --> 00:00:00,900\nZofia W\xC3\xB3jcik-Ga\xC5\x82\xC4\x85zka?\n\n2\n00:00:01,000 --> "
     "00:00:01,700\nJu\xC5\xBC \xC5\xBAle.\n",
     "windows-1250", "4"},
};

TEST(Zamopreview, ConvertedSubtitlesDrawAsSubconvsOutputDoes) {
  ZAMO_SKIP_WITHOUT_TEST_MOVIES();
  ScopedTempDir dir;
  std::string movie, error, out, err;
  ASSERT_TRUE(MakeTestMovie(*FindTestMovie("ffv1-23.976fps-silent.mkv"), dir.path(), movie, error)) << error;
  for (const ConversionCase& c : kConversionCases) {
    SCOPED_TRACE(c.what);
    const std::string source = dir.Write("scene.srt", c.srt), converted = dir.File("scene.bis");
    std::vector<std::string> page;
    std::string font = dir.CopyFont();
    if (c.codepage) {
      page = {"--codepage", c.codepage};
      font = dir.File("paged.ttf");
      const std::string committed = CommittedFontPath();
      const char* subfont[] = {"--codepage", c.codepage, committed.c_str(), font.c_str()};
      ASSERT_EQ(zamo::subfont::RunSubfont(4, subfont, out, err), 0) << err;
    }
    std::vector<const char*> subconv = {"--fps", "24000/1001"};
    for (const std::string& arg : page) subconv.push_back(arg.c_str());
    subconv.insert(subconv.end(), {source.c_str(), converted.c_str()});
    std::string report;
    ASSERT_EQ(zamo::subconv::RunSubconv(int(subconv.size()), subconv.data(), out,
                                        [&report](const std::string& lines) { report += lines; }),
              0)
        << report;

    // The font's own page is the one the text is written in: no --codepage.
    // The cues last less than a viewer reads: warned of, as subcheck warns.
    ASSERT_EQ(RunPreview({"--font", font, movie, source, "-o", dir.File("from-srt.mkv")}, out, err), 1) << err;
    // subconv's report, each line named by the file it is about.
    EXPECT_NE(err.find(source + ": format: SubRip\n" + source + ": times become frames at 24000/1001 fps\n"),
              std::string::npos)
        << err;
    ASSERT_EQ(RunPreview({"--font", font, movie, converted, "-o", dir.File("from-bis.mkv")}, out, err), 1) << err;
    EXPECT_EQ(UntimedWarnings(err), std::vector<std::string>{}) << err;

    const std::vector<std::vector<uint8_t>> got = DecodedFrames(dir, dir.File("from-srt.mkv"));
    const std::vector<std::vector<uint8_t>> expected = DecodedFrames(dir, dir.File("from-bis.mkv"));
    ASSERT_EQ(got.size(), 40u);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t f = 0; f < got.size(); ++f) EXPECT_EQ(Differences(got[f], expected[f]), "") << "frame " << f + 1;
    // Cue 1 shows from frame 7 (0.25 s at 24000/1001 fps; at 25 fps it would be frame 8).
    EXPECT_EQ(Differences(Band(got[5]), Band(got[0])), "");
    EXPECT_NE(Differences(Band(got[6]), Band(got[0])), "");
    if (!c.codepage) continue;
    // A --codepage other than the font's is warned of, and ISO 8859-1 loses
    // the Russian letters: another drawing, and a warning naming the page
    // that keeps them.
    ASSERT_EQ(
        RunPreview({"--font", font, "--codepage", "iso-8859-1", movie, source, "-o", dir.File("latin.mkv")}, out, err),
        1)
        << err;
    EXPECT_NE(Differences(Band(DecodedFrames(dir, dir.File("latin.mkv"))[6]), Band(got[6])), "");
    EXPECT_NE(err.find(font + ": warning: the font was made by subfont for " + c.codepage +
                       ", but --codepage iso-8859-1 was given: "),
              std::string::npos)
        << err;
    EXPECT_NE(
        err.find(source + ": warning: the subtitles are written in iso-8859-1, which lacks " + std::string(c.lacked) +
                 " characters of "
                 "the text, written otherwise (subconv's report above lists them); the font's own " +
                 c.codepage + " holds them: leave out --codepage\n"),
        std::string::npos)
        << err;
    // A font that records no page takes ISO 8859-1: the warning names the font to make.
    ASSERT_EQ(RunPreview({"--font", dir.CopyFont(), movie, source, "-o", dir.File("latin.mkv")}, out, err), 1) << err;
    EXPECT_NE(
        err.find(source + ": warning: the subtitles are written in iso-8859-1, which lacks " + std::string(c.lacked) +
                 " characters of the text, written otherwise (subconv's report above "
                 "lists them); " +
                 c.codepage + " holds them: make the font with subfont --codepage " + c.codepage +
                 " and preview with it, and the text is written in the page it records\n"),
        std::string::npos)
        << err;
  }
}

TEST(Zamopreview, AMovieWithoutItsOwnSubtitleFileIsWarnedOfAndShown) {
  ZAMO_SKIP_WITHOUT_TEST_MOVIES();
  ScopedTempDir dir;
  std::string movie, error, out, err;
  ASSERT_TRUE(MakeTestMovie(*FindTestMovie("h264-15fps.avi"), dir.path(), movie, error)) << error;
  const std::string font = dir.CopyFont(), own = dir.File("h264-15fps.avs"), output = dir.File("shown.mkv");
  EXPECT_EQ(RunPreview({"--font", font, movie, "-o", output}, out, err), 1);
  EXPECT_EQ(err, movie + ": warning: no subtitle file " + own +
                     " beside it: the movie plays without subtitles; name one as SUBTITLES\n");
  EXPECT_EQ(DecodedFrames(dir, output).size(), 24u);
  // With the file beside it, its cues are the preview's, unasked.
  dir.Write("h264-15fps.avs", "{3}{20}Where were you?\n");
  EXPECT_EQ(RunPreview({"--font", font, movie, "--sheet", dir.File("sheet.png")}, out, err), 0) << err;
  EXPECT_EQ(err, "");
}

}  // namespace

namespace {

TEST(Zamopreview, FrameCoversWhatTheOverlayDrewWhereTheyOverlap) {
  ZAMO_SKIP_WITHOUT_TEST_MOVIES();
  ScopedTempDir dir;
  std::string movie, error, out, err;
  // The movie fills the buffer, band and all: nothing the overlay draws is seen.
  ASSERT_TRUE(MakeTestMovie(*FindTestMovie("mpeg4-23.976fps.mp4"), dir.path(), movie, error)) << error;
  const std::string font = dir.CopyFont(), subtitles = dir.Write("dialogue.sub", kSubtitles);
  const std::string none = dir.Write("none.bis", "");
  for (const char* bits : {"16", "32"}) {
    SCOPED_TRACE(bits);
    // 1: the band covered is warned of, and the output made all the same.
    ASSERT_EQ(RunPreview(
                  {"--font", font, "--buffer", "320x240", "--bits", bits, movie, subtitles, "-o", dir.File("with.mkv")},
                  out, err),
              1)
        << err;
    EXPECT_NE(err.find(movie + ": warning: the movie's 320x240 rectangle at 0,0 covers rows 216 to 239"),
              std::string::npos)
        << err;
    ASSERT_EQ(
        RunPreview({"--font", font, "--buffer", "320x240", "--bits", bits, movie, none, "-o", dir.File("without.mkv")},
                   out, err),
        1)
        << err;
    EXPECT_EQ(ReadFileBytes(dir.File("with.mkv")), ReadFileBytes(dir.File("without.mkv")));
  }
}

using namespace zamo::zamopreview;

struct PipelineCloser {
  void operator()(PreviewPipeline* p) const { ClosePipeline(p); }
};
using Pipeline = std::unique_ptr<PreviewPipeline, PipelineCloser>;

std::vector<uint8_t> Buffer(const PreviewPipeline* p) {
  const PreviewGeometry g = PipelineGeometryOf(p);
  return std::vector<uint8_t>(PipelineBuffer(p), PipelineBuffer(p) + size_t(g.pitch) * g.height);
}

// Every frame's buffer and cue of a straight run.
void StraightRun(PreviewPipeline* p, std::vector<std::vector<uint8_t>>& buffers, std::vector<uint32_t>& cues) {
  while (NextFrame(p)) {
    buffers.push_back(Buffer(p));
    cues.push_back(PipelineCue(p));
  }
}

// Sought from a key frame (MP4, WebM: every packet has its time) or from the
// start (AVI: none has).
class ZamopreviewSeek : public testing::TestWithParam<const char*> {};

TEST_P(ZamopreviewSeek, SeekGivesTheBufferAndCueOfAStraightRun) {
  ZAMO_SKIP_WITHOUT_TEST_MOVIES();
  ScopedTempDir dir;
  std::string movie, error;
  const TestMovie& row = *FindTestMovie(GetParam());
  ASSERT_TRUE(MakeTestMovie(row, dir.path(), movie, error)) << error;
  PipelineOptions options = DefaultPipelineOptions();
  options.movie = movie;
  options.subtitles = dir.Write("dialogue.sub", std::string(kSubtitles) +
                                                    "{30}{33}In the fourth group of pictures\n"
                                                    "{21}{20}Ends before it starts\n"
                                                    "{34}{40}Two cues of one start\n"
                                                    "{34}{36}The second of them\n");
  options.font = dir.CopyFont();
  // Part of the band inside the movie, part outside: both keep their history.
  options.at_given = true;
  options.at_x = 100;
  options.at_y = 380;
  for (uint32_t bits : {16u, 32u}) {
    SCOPED_TRACE(bits);
    options.bits = bits;
    Pipeline p(OpenPipeline(options, error));
    ASSERT_TRUE(p) << error;
    EXPECT_EQ(PipelineFrame(p.get()), 0);
    std::vector<std::vector<uint8_t>> buffers;
    std::vector<uint32_t> cues;
    StraightRun(p.get(), buffers, cues);
    ASSERT_EQ(int64_t(buffers.size()), row.frames);
    EXPECT_EQ(PipelineError(p.get()), "");
    EXPECT_EQ(PipelineFrameCount(p.get()), row.frames);
    for (int64_t frame : {int64_t(31), int64_t(13), int64_t(1), int64_t(4), int64_t(9), int64_t(10), row.frames,
                          int64_t(18), int64_t(24), int64_t(25), int64_t(12)}) {
      SCOPED_TRACE(frame);
      ASSERT_TRUE(SeekPipeline(p.get(), frame)) << PipelineError(p.get());
      EXPECT_EQ(PipelineFrame(p.get()), frame);
      EXPECT_EQ(PipelineCue(p.get()), cues[size_t(frame - 1)]);
      EXPECT_TRUE(Buffer(p.get()) == buffers[size_t(frame - 1)]);
    }
    // From a seek the run goes on as a straight one does.
    ASSERT_TRUE(SeekPipeline(p.get(), 26));
    ASSERT_TRUE(NextFrame(p.get()));
    EXPECT_EQ(PipelineFrame(p.get()), 27);
    EXPECT_TRUE(Buffer(p.get()) == buffers[26]);
    EXPECT_FALSE(SeekPipeline(p.get(), row.frames + 1));
    EXPECT_NE(PipelineError(p.get()).find(movie), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Movies, ZamopreviewSeek,
                         testing::Values("h264-23.976fps.avi", "mpeg4-23.976fps.mp4", "vp8-23.976fps.webm",
                                         "ffv1-23.976fps-silent.mkv"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           for (char& ch : name)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

struct ReloadCase {
  const char* name;  // the subtitle file's, in the temporary directory
  const char* first;
  const char* edited;  // shown on frame 5 after the reload, as the text below
};

// The overlay's own form, and a SubRip file, converted again at the reload.
const ReloadCase kReloadCases[] = {
    {"dialogue.sub", kSubtitles, "{2}{9}Where were you, then?\n"},
    {"dialogue.srt", "1\n00:00:00,100 --> 00:00:00,600\nWhere were you last night?\n",
     "1\n00:00:00,050 --> 00:00:00,600\nWhere were you, then?\n"},
};

TEST(ZamopreviewPipeline, ReloadedCuesShowAsAStraightRunWithThemDoes) {
  ZAMO_SKIP_WITHOUT_TEST_MOVIES();
  ScopedTempDir dir;
  std::string movie, error;
  ASSERT_TRUE(MakeTestMovie(*FindTestMovie("vp8-15fps.webm"), dir.path(), movie, error)) << error;
  for (const ReloadCase& c : kReloadCases) {
    SCOPED_TRACE(c.name);
    PipelineOptions options = DefaultPipelineOptions();
    options.movie = movie;
    options.subtitles = dir.Write(c.name, c.first);
    options.font = dir.CopyFont();
    Pipeline edited(OpenPipeline(options, error));
    ASSERT_TRUE(edited) << error;
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(NextFrame(edited.get()));
    EXPECT_EQ(PipelineCueText(edited.get()), "Where were you last night?");
    dir.Write(c.name, c.edited);
    ASSERT_TRUE(ReloadPipelineCues(edited.get(), error)) << error;
    EXPECT_EQ(PipelineFrame(edited.get()), 5);
    EXPECT_EQ(PipelineCueText(edited.get()), "Where were you, then?");
    int32_t start = 0, end = 0;
    ASSERT_TRUE(PipelineCueFrames(edited.get(), 1, start, end));
    EXPECT_EQ(start, 2);
    Pipeline straight(OpenPipeline(options, error));
    ASSERT_TRUE(straight) << error;
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(NextFrame(straight.get()));
    EXPECT_TRUE(Buffer(edited.get()) == Buffer(straight.get()));
    // A file that doesn't convert says what failed, in the one line the window shows (no report stands above it).
    dir.Write(c.name, "no cues in this file\n");
    EXPECT_FALSE(ReloadPipelineCues(edited.get(), error));
    EXPECT_EQ(error.rfind(options.subtitles + ": not converted to the overlay's form: not a subtitle format", 0), 0u)
        << error;
    EXPECT_EQ(PipelineCueText(edited.get()), "Where were you, then?");
    // A file that can't be read leaves the cues as they were.
    ASSERT_EQ(remove(options.subtitles.c_str()), 0);
    EXPECT_FALSE(ReloadPipelineCues(edited.get(), error));
    EXPECT_NE(error.find(options.subtitles), std::string::npos) << error;
    EXPECT_EQ(PipelineCueCount(edited.get()), 1u);
    EXPECT_EQ(PipelineCueText(edited.get()), "Where were you, then?");
  }
}

TEST(ZamopreviewPipeline, AudioComesOutWholeAsSixteenBitSamples) {
  ZAMO_SKIP_WITHOUT_TEST_MOVIES();
  ScopedTempDir dir;
  std::string movie, error;
  const TestMovie& row = *FindTestMovie("ffv1-15fps.mkv");
  ASSERT_TRUE(MakeTestMovie(row, dir.path(), movie, error)) << error;
  PipelineOptions options = DefaultPipelineOptions();
  options.movie = movie;
  Pipeline p(OpenPipeline(options, error));
  ASSERT_TRUE(p) << error;
  EXPECT_EQ(PipelineAudioRate(p.get()), 22050u);
  ASSERT_EQ(PipelineAudioChannels(p.get()), 1u);
  std::string samples;
  int16_t chunk[1024];
  while (NextFrame(p.get())) {
    const size_t got = TakeAudio(p.get(), chunk, 1024);
    samples.append(reinterpret_cast<const char*>(chunk), got * 2);
  }
  while (size_t got = TakeAudio(p.get(), chunk, 1024)) samples.append(reinterpret_cast<const char*>(chunk), got * 2);
  // The track's own 16-bit samples, every one, as FFmpeg decodes them.
  const std::string expected = DecodedAudio(movie);
  EXPECT_GT(expected.size(), 0u);
  EXPECT_TRUE(samples == expected) << samples.size() << " bytes, expected " << expected.size();
  // After a seek the audio starts at the frame sought (frame 16 at 15 fps is
  // 1 s in), to within the millisecond that Matroska's times count in.
  for (int64_t frame : {16, 4}) {
    SCOPED_TRACE(frame);
    ASSERT_TRUE(SeekPipeline(p.get(), frame)) << PipelineError(p.get());
    // The audio comes with the packets demuxed for the frames: a few frames on, there is more.
    std::string taken;
    for (int more = 0; more < 8 && taken.size() < 2048; ++more) {
      while (size_t got = TakeAudio(p.get(), chunk, 1024)) taken.append(reinterpret_cast<const char*>(chunk), got * 2);
      NextFrame(p.get());
    }
    ASSERT_GE(taken.size(), 2048u);
    const int64_t wanted = 22050 * (frame - 1) / 15, found = int64_t(expected.find(taken.substr(0, 2048)) / 2);
    EXPECT_LE(std::abs(found - wanted), 22050 / 1000 / 2 + 1) << "found at sample " << found << ", not " << wanted;
  }
}

}  // namespace

namespace {

// The platform's writes, failing once the output has more than a few
// blocks; the context is the count of bytes left.
bool FailingWrite(void* context, FILE* file, const char* bytes, size_t count) {
  size_t& left = *static_cast<size_t*>(context);
  if (count > left) {
    errno = ENOSPC;
    return false;
  }
  left -= count;
  return zamo::PlatformFileIo().write(nullptr, file, bytes, count);
}

TEST(Zamopreview, AMovieWhoseWritingFailsLeavesNoFileBehind) {
  ZAMO_SKIP_WITHOUT_TEST_MOVIES();
  ScopedTempDir dir;
  std::string movie, error, out, err;
  ASSERT_TRUE(MakeTestMovie(*FindTestMovie("ffv1-15fps.mkv"), dir.path(), movie, error)) << error;
  const std::string font = dir.CopyFont();
  const std::string old = dir.Write("old.mkv", "the earlier preview\n");
  size_t bytes_before_failure = 0;
  zamo::FileIo io = zamo::PlatformFileIo();
  io.write = FailingWrite;
  io.context = &bytes_before_failure;
  for (const std::string& output : {dir.File("new.mkv"), old}) {
    SCOPED_TRACE(output);
    bytes_before_failure = 200000;
    const zamo::ExitStatus status = RunPreview({"--font", font, movie, "-o", output}, out, err, io);
    EXPECT_EQ(status, 2);
    // The warning of the movie's missing subtitle file, said before the output was begun, then the error.
    const std::vector<std::string> lines = Lines(err);
    ASSERT_EQ(lines.size(), 2u) << err;
    EXPECT_NE(lines[0].find("no subtitle file"), std::string::npos) << err;
    // The cause named, as every writer of the tools names it.
    EXPECT_EQ(lines[1], "zamopreview: " + output + " cannot be written: no space left on the device") << err;
    EXPECT_EQ(ReadFileBytes(output), output == old ? "the earlier preview\n" : "");
    // Nothing but the movie, the font and the old preview: no temporary file is left.
    int files = 0;
    for (const char* name : {"ffv1-15fps.mkv", "subfont.ttf", "old.mkv"})
      files += !ReadFileBytes(dir.File(name)).empty();
    EXPECT_EQ(files, 3);
    EXPECT_EQ(ListedNames(dir.path()), "ffv1-15fps.mkv\nold.mkv\nsubfont.ttf\n");
  }
}

}  // namespace

namespace {

// The bytes of `path` with `change` made to them, written back.
void Damage(const std::string& path, const std::function<void(std::string&)>& change) {
  std::string bytes = ReadFileBytes(path);
  change(bytes);
  FILE* file = fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  fwrite(bytes.data(), 1, bytes.size(), file);
  fclose(file);
}

struct DamageCase {
  const char* movie;         // the test movie of MJPEG in its container
  std::vector<int> damaged;  // frames whose JPEG data is zeroed
  const char* frames_named;  // the frames alone, for the case's name
  const char* warned;        // as the warning names them, with their times at 15 fps
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.movie << ", " << c.frames_named; }

// Whether this build's FFmpeg decodes MJPEG, whose frames each stand alone,
// so that zeroing one's data loses it alone. The Windows build's has no
// MJPEG decoder (a game's movies don't come in it): there the damaged MJPEG
// movies have no subject, and their cases are not made.
bool ThisBuildDecodesMjpeg() { return avcodec_find_decoder(AV_CODEC_ID_MJPEG) != nullptr; }

std::vector<DamageCase> DamageCasesThisBuildDecodes() {
  if (!ThisBuildDecodesMjpeg()) return {};
  return {
      {"mjpeg-15fps.avi", {5, 6, 9}, "frames 5-6, 9", "frames 5-6 (0:00:00.267 to 0:00:00.400), 9 (0:00:00.533)"},
      {"mjpeg-15fps.mkv", {5, 6, 9}, "frames 5-6, 9", "frames 5-6 (0:00:00.267 to 0:00:00.400), 9 (0:00:00.533)"},
      {"mjpeg-15fps.mkv", {30}, "frame 30", "frame 30 (0:00:01.933)"},
  };
}

class ZamopreviewDamagedFrame : public testing::TestWithParam<DamageCase> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ZamopreviewDamagedFrame);

TEST_P(ZamopreviewDamagedFrame, RepeatsTheLastGoodOneAndKeepsItsNumber) {
  ZAMO_SKIP_WITHOUT_TEST_MOVIES();
  const DamageCase& c = GetParam();
  {
    ScopedTempDir dir;
    std::string movie, error, out, err;
    ASSERT_TRUE(MakeTestMovie(*FindTestMovie(c.movie), dir.path(), movie, error)) << error;
    const std::string font = dir.CopyFont(), subtitles = dir.Write("dialogue.sub", kSubtitles);
    ASSERT_EQ(RunPreview({"--font", font, movie, subtitles, "-o", dir.File("whole.mkv")}, out, err), 1) << err;
    Damage(movie, [&](std::string& bytes) {
      std::vector<size_t> starts;
      for (size_t at = bytes.find("\xFF\xD8\xFF"); at != std::string::npos; at = bytes.find("\xFF\xD8\xFF", at + 3))
        starts.push_back(at);
      ASSERT_EQ(starts.size(), 30u);
      for (int frame : c.damaged) {
        const size_t start = starts[size_t(frame - 1)], end = bytes.find("\xFF\xD9", start) + 2;
        std::fill(bytes.begin() + std::ptrdiff_t(start), bytes.begin() + std::ptrdiff_t(end), '\0');
      }
    });
    ASSERT_EQ(RunPreview({"--font", font, movie, subtitles, "-o", dir.File("shown.mkv")}, out, err), 1) << err;
    // Our lines alone, FFmpeg's own kept off: the cue after the end, then the frames.
    const std::vector<std::string> lines = UntimedWarnings(err);
    ASSERT_EQ(lines.size(), 2u) << err;
    EXPECT_EQ(lines[1], movie + ": warning: " + c.warned +
                            " can't be decoded: " + (c.damaged.size() == 1 ? "it" : "each") +
                            " repeats the last frame that did, so the later frames keep "
                            "their numbers");
    // The frames no output pictures are counted too: the sheet paints a
    // cue's first frame alone.
    ASSERT_EQ(RunPreview({"--font", font, movie, subtitles, "--sheet", dir.File("sheet.png")}, out, err), 1) << err;
    EXPECT_NE(err.find(lines[1] + "\n"), std::string::npos) << err;
    const std::vector<std::vector<uint8_t>> whole = DecodedFrames(dir, dir.File("whole.mkv"));
    const std::vector<std::vector<uint8_t>> shown = DecodedFrames(dir, dir.File("shown.mkv"));
    ASSERT_EQ(whole.size(), 30u);
    ASSERT_EQ(shown.size(), 30u);
    int last_good = 0;
    for (int frame = 1; frame <= 30; ++frame) {
      SCOPED_TRACE(frame);
      const bool damaged = std::find(c.damaged.begin(), c.damaged.end(), frame) != c.damaged.end();
      if (!damaged) last_good = frame;
      // The picture is the last good frame's, the band the frame's own cue (the overlay's drawing).
      EXPECT_EQ(Differences(Band(shown[size_t(frame - 1)]), Band(whole[size_t(frame - 1)])), "");
      const std::vector<uint8_t> top(shown[size_t(frame - 1)].begin(),
                                     shown[size_t(frame - 1)].begin() + std::ptrdiff_t(kBufferWidth * 4 * 400));
      const std::vector<uint8_t> good(whole[size_t(last_good - 1)].begin(),
                                      whole[size_t(last_good - 1)].begin() + std::ptrdiff_t(kBufferWidth * 4 * 400));
      EXPECT_EQ(Differences(top, good), "");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Mjpeg, ZamopreviewDamagedFrame, testing::ValuesIn(DamageCasesThisBuildDecodes()),
                         [](const testing::TestParamInfo<DamageCase>& info) {
                           std::string name = std::string(info.param.movie) + "_" + info.param.frames_named;
                           for (char& ch : name)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// The MJPEG movies, where this build decodes them (ThisBuildDecodesMjpeg).
std::vector<std::string> MjpegMoviesThisBuildDecodes() {
  if (!ThisBuildDecodesMjpeg()) return {};
  return {"mjpeg-15fps.avi"};
}

class ZamopreviewUndecodable : public testing::TestWithParam<std::string> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ZamopreviewUndecodable);

TEST_P(ZamopreviewUndecodable, AMovieNoneOfWhoseFramesDecodeIsRefusedAndLeavesOutAsItWas) {
  ZAMO_SKIP_WITHOUT_TEST_MOVIES();
  ScopedTempDir dir;
  std::string movie, error, out, err;
  ASSERT_TRUE(MakeTestMovie(*FindTestMovie(GetParam()), dir.path(), movie, error)) << error;
  // Every frame's JPEG data zeroed: the file holds 30 frames, none of which decodes.
  Damage(movie, [](std::string& bytes) {
    for (size_t at = bytes.find("\xFF\xD8\xFF"); at != std::string::npos; at = bytes.find("\xFF\xD8\xFF", at)) {
      const size_t end = bytes.find("\xFF\xD9", at) + 2;
      std::fill(bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(end), '\0');
    }
  });
  const std::string font = dir.CopyFont(), subtitles = dir.Write("dialogue.sub", kSubtitles);
  const std::string earlier = dir.Write("shown.mkv", "an earlier preview");
  EXPECT_EQ(RunPreview({"--font", font, movie, subtitles, "-o", earlier}, out, err), 2);
  // After the warnings made before the run, of the cue past the file's 30 frames.
  ASSERT_FALSE(Lines(err).empty());
  EXPECT_EQ(Lines(err).back(), "zamopreview: " + movie + " holds no video frames");
  EXPECT_EQ(ReadFileBytes(earlier), "an earlier preview");
}

INSTANTIATE_TEST_SUITE_P(Mjpeg, ZamopreviewUndecodable, testing::ValuesIn(MjpegMoviesThisBuildDecodes()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           for (char& ch : name)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

TEST(Zamopreview, AudioThatCantBeDecodedIsLeftOutWithOneWarning) {
  ZAMO_SKIP_WITHOUT_TEST_MOVIES();
  ScopedTempDir dir;
  std::string movie, error, out, err;
  ASSERT_TRUE(MakeTestMovie(*FindTestMovie("vp8-15fps.webm"), dir.path(), movie, error)) << error;
  // The Vorbis identification header's signature broken: no decoder opens on it.
  Damage(movie, [](std::string& bytes) {
    const size_t at = bytes.find("\x01vorbis");
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at + 1, 6, "XXXXXX");
  });
  const std::string font = dir.CopyFont(), cues = dir.Write("dialogue.sub", "{3}{20}Where were you?\n");
  const std::string output = dir.File("shown.mkv");
  ASSERT_EQ(RunPreview({"--font", font, movie, cues, "-o", output}, out, err), 1) << err;
  EXPECT_EQ(err, movie + ": warning: its audio (vorbis) can't be decoded; the preview is made without sound\n");
  EXPECT_EQ(DecodedFrames(dir, output).size(), 20u);
  EXPECT_EQ(AudioStreams(output), 0);
  // Without -o the audio is not decoded at all, and nothing is said of it.
  ASSERT_EQ(RunPreview({"--font", font, movie, cues, "--sheet", dir.File("sheet.png")}, out, err), 0) << err;
  EXPECT_EQ(err, "");
}

TEST(Zamopreview, AudioAfterTheLastFrameIsWrittenWhole) {
  ZAMO_SKIP_WITHOUT_TEST_MOVIES();
  ScopedTempDir dir;
  std::string movie, error, out, err;
  ASSERT_TRUE(MakeTestMovie(*FindTestMovie("ffv1-one-frame.mkv"), dir.path(), movie, error)) << error;
  const std::string font = dir.CopyFont(), cues = dir.Write("dialogue.sub", "{1}{30}One frame\n");
  const std::string output = dir.File("shown.mkv");
  ASSERT_EQ(RunPreview({"--font", font, movie, cues, "-o", output}, out, err), 0) << err;
  EXPECT_EQ(DecodedAudio(output).size(), size_t(22050) * 20 * 2);
}

}  // namespace
