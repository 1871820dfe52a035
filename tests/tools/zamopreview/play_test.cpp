// The --play window driven in-process: keys pushed into SDL's queue from the
// loop's observer (or a thread, for what must wait), and every frame drawn
// read back from the renderer and compared with the buffer it came from.
// Runs under a virtual display (xvfb-run) with SDL's software renderer and
// its dummy audio driver; skipped where SDL finds no display.
#include "tools/zamopreview/play.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_movies.h"
#include "tests/support/test_support.h"
#include "tools/zamopreview/preview_pipeline.h"
#include "tools/zamopreview/zamopreview.h"
#include "window_properties.h"

using namespace zamo::zamopreview;

namespace {

// A movie made up in memory: each frame's pixels follow from its number and
// position, and the band at the bottom is painted from the subtitle file's
// contents when it has any, so a reload shows in the pixels.
struct MadeUpMovie {
  uint32_t width, height, bits_per_pixel;
  int64_t frames;
  int32_t fps;
  std::string subtitle_path;
  int64_t current = 0;
  std::string cues;  // the subtitle file as last read
  std::vector<uint8_t> buffer;
  int reloads = 0;
};

MadeUpMovie MakeMovie(uint32_t width, uint32_t height, uint32_t bits_per_pixel, int64_t frames, int32_t fps,
                      const std::string& subtitle_path) {
  MadeUpMovie m;
  m.width = width;
  m.height = height;
  m.bits_per_pixel = bits_per_pixel;
  m.frames = frames;
  m.fps = fps;
  m.subtitle_path = subtitle_path;
  return m;
}

uint32_t Mix(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  return x ^ (x >> 16);
}

uint32_t TextHash(const std::string& text) {
  uint32_t h = 2166136261u;
  for (unsigned char c : text) h = (h ^ c) * 16777619u;
  return h;
}

const uint32_t kBandRows = 8;  // rows at the bottom painted from the cues

// The pixel at (x, y) of `frame` with subtitle file `cues`, as its bytes.
uint32_t PixelOf(const MadeUpMovie& m, int64_t frame, const std::string& cues, uint32_t x, uint32_t y) {
  uint32_t value = Mix(uint32_t(frame) * 7919u + y * m.width + x);
  if (y >= m.height - kBandRows && !cues.empty()) value = Mix(TextHash(cues) + x);
  return m.bits_per_pixel == 16 ? value & 0xFFFF : value & 0x00FFFFFF;  // bgr0: the fourth byte 0
}

uint32_t BytesPerPixel(const MadeUpMovie& m) { return m.bits_per_pixel / 8; }

void Paint(MadeUpMovie& m) {
  const uint32_t bytes = BytesPerPixel(m);
  m.buffer.assign(size_t(m.width) * m.height * bytes, 0);
  for (uint32_t y = 0; y < m.height; ++y)
    for (uint32_t x = 0; x < m.width; ++x) {
      const uint32_t value = PixelOf(m, m.current, m.cues, x, y);
      for (uint32_t b = 0; b < bytes; ++b) m.buffer[(size_t(y) * m.width + x) * bytes + b] = uint8_t(value >> 8 * b);
    }
}

bool ReadCues(MadeUpMovie& m, std::string& error) {
  m.cues = ReadFileBytes(m.subtitle_path);
  ++m.reloads;
  if (m.cues.empty()) error = "no cues in " + m.subtitle_path;
  return !m.cues.empty();
}

PlaySource SourceOf(MadeUpMovie& m) {
  PlaySource s{};
  s.rate_numerator = m.fps;
  s.rate_denominator = 1;
  s.first_frame = 0;
  s.audio = {0, 0};
  Paint(m);
  s.next = [&m] {
    if (m.current + 1 >= m.frames) return false;
    ++m.current;
    Paint(m);
    return true;
  };
  s.seek = [&m](int64_t frame) {
    if (frame < 0 || frame >= m.frames) return false;
    m.current = frame;
    Paint(m);
    return true;
  };
  s.picture = [&m] {
    return PlayPicture{m.buffer.data(), m.width, m.height, m.width * BytesPerPixel(m), m.bits_per_pixel};
  };
  s.frame_number = [&m] { return m.current; };
  s.frame_time = [&m] { return double(m.current) / m.fps; };
  s.last_frame = [&m] { return m.frames - 1; };
  s.cue_number = [&m] { return m.cues.empty() ? 0u : 1u; };
  s.cue_text = [&m] { return m.cues; };
  s.subtitle_path = m.subtitle_path;
  if (!m.subtitle_path.empty()) {
    s.reload = [&m](std::string& error) {
      const bool read = ReadCues(m, error);
      Paint(m);
      return read;
    };
  }
  return s;
}

// What the renderer holds differs from what the picture says at `count`
// pixels; the first few are listed in `where`.
struct ReadbackDiff {
  uint64_t count = 0;
  std::string where;
};

ReadbackDiff CompareReadback(const PlayShown& shown) {
  ReadbackDiff diff;
  const PlayPicture& p = shown.picture;
  const uint32_t bytes = p.bits_per_pixel / 8;
  const uint32_t format = p.bits_per_pixel == 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888;
  std::vector<uint8_t> read(size_t(p.width) * p.height * bytes);
  if (SDL_RenderReadPixels(shown.renderer, nullptr, format, read.data(), int(p.width * bytes)) != 0) {
    diff.count = uint64_t(p.width) * p.height;
    diff.where = std::string("no readback: ") + SDL_GetError();
    return diff;
  }
  // The fourth byte of a 32-bit pixel is padding, which the renderer needn't keep.
  const uint32_t mask = bytes == 4 ? 0x00FFFFFF : 0xFFFF;
  for (uint32_t y = 0; y < p.height; ++y)
    for (uint32_t x = 0; x < p.width; ++x) {
      uint32_t want = 0, got = 0;
      for (uint32_t b = 0; b < bytes; ++b) {
        want |= uint32_t(p.pixels[size_t(y) * p.pitch + x * bytes + b]) << 8 * b;
        got |= uint32_t(read[(size_t(y) * p.width + x) * bytes + b]) << 8 * b;
      }
      if ((want & mask) == (got & mask)) continue;
      if (diff.count++ < 5) {
        char line[96];
        snprintf(line, sizeof line, " (%u,%u) want %06X got %06X", x, y, want & mask, got & mask);
        diff.where += line;
      }
    }
  return diff;
}

void PushKey(SDL_Keycode key) {
  SDL_Event event;
  SDL_zero(event);
  event.type = SDL_KEYDOWN;
  event.key.keysym.sym = key;
  SDL_PushEvent(&event);
}

// Sets an environment variable until the object goes, through SDL's own
// calls, which SDL reads on every platform. Null empties it, which SDL and
// the display libraries take for unset.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* had = SDL_getenv(name);
    if (had) previous_ = had;
    SDL_setenv(name, value ? value : "", 1);
  }
  ~ScopedEnv() { SDL_setenv(name_, previous_.c_str(), 1); }

 private:
  const char* name_;
  std::string previous_;
};

// Whether SDL finds a display that shows a window (not its offscreen or
// dummy driver); some platforms always have one.
bool SdlFindsADisplay() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  const std::string driver = SDL_GetCurrentVideoDriver();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return driver != "offscreen" && driver != "dummy";
}

// A frame the window showed, with its readback compared against its picture.
struct Seen {
  int64_t frame;
  bool paused;
  ReadbackDiff diff;
  std::chrono::steady_clock::time_point at;
  std::string title;
};

Seen Look(const PlayShown& shown) {
  return {shown.frame_number, shown.paused, CompareReadback(shown), std::chrono::steady_clock::now(), shown.title};
}

std::vector<int64_t> Frames(const std::vector<Seen>& seen) {
  std::vector<int64_t> frames;
  for (const Seen& s : seen) frames.push_back(s.frame);
  return frames;
}

// Ends a loop that a faulty player would never end: quits after `seconds`.
class Watchdog {
 public:
  explicit Watchdog(int seconds)
      : thread_([this, seconds] {
          for (int i = 0; i < seconds * 10 && !done_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
          if (!done_) {
            fired_ = true;
            PushKey(SDLK_q);
          }
        }) {}
  ~Watchdog() {
    done_ = true;
    thread_.join();
  }
  bool fired() const { return fired_; }

 private:
  volatile bool done_ = false;
  volatile bool fired_ = false;
  std::thread thread_;
};

// Why no window can open here, or empty when one can. Some video drivers
// start without a display and fail only at the window (Windows' under a
// headless Wine), so this opens one, hidden.
std::string WhyNoWindow() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return std::string("no display: ") + SDL_GetError();
  std::string why;
  SDL_Window* window = SDL_CreateWindow("zamopreview", 0, 0, 16, 16, SDL_WINDOW_HIDDEN);
  if (window) {
    SDL_DestroyWindow(window);
  } else {
    why =
        std::string("no display: SDL's ") + SDL_GetCurrentVideoDriver() + " driver makes no window: " + SDL_GetError();
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return why;
}

// Whether SDL was built with its disk audio driver, which the Windows build
// leaves out of what it ships.
bool SdlHasDiskAudio() {
  for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i)
    if (strcmp(SDL_GetAudioDriver(i), "disk") == 0) return true;
  return false;
}

#define ZAMO_SKIP_WITHOUT_DISK_AUDIO() \
  if (!SdlHasDiskAudio()) GTEST_SKIP() << "this SDL has no disk audio driver to hear the sound through"

class PlayWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string why = WhyNoWindow();
    if (!why.empty()) GTEST_SKIP() << why;
  }
  std::string err_, error_;
  std::function<void(const std::string&)> Sink() {
    return [this](const std::string& lines) { err_ += lines; };
  }
};

// Keys while paused, a group pushed as each frame is drawn (a key that
// draws nothing goes with the next); each row's frames are those drawn,
// from the first, frame 0.
struct KeyCase {
  const char* what;
  std::vector<std::vector<SDL_Keycode>> keys;
  std::vector<int64_t> frames;
};

TEST_F(PlayWindow, KeysStepExactFramesAndSeekTenSeconds) {
  // 2 frames per second: 10 s is 20 frames; the movie has 30, 0 to 29.
  const SDL_Keycode right = SDLK_RIGHT, left = SDLK_LEFT, up = SDLK_PAGEUP, down = SDLK_PAGEDOWN;
  const KeyCase cases[] = {
      {"right steps one frame on, left one back", {{right}, {right}, {left}, {left}}, {0, 1, 2, 1, 0}},
      {"page up seeks 10 s on, page down 10 s back", {{right}, {up}, {down}}, {0, 1, 21, 1}},
      {"page down stops at the first frame", {{right}, {right}, {down}}, {0, 1, 2, 0}},
      {"left steps back after a seek too", {{up}, {left}, {left}}, {0, 20, 19, 18}},
      {"left at the first frame stays", {{left, right}}, {0, 1}},
      {"page up short of 10 s before the end goes to the last frame", {{up}, {up}, {left}}, {0, 20, 29, 28}},
      {"right at the last frame stays", {{up}, {up}, {right, left}}, {0, 20, 29, 28}},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    MadeUpMovie movie = MakeMovie(32, 24, 32, 30, 2, "");
    PlaySource source = SourceOf(movie);
    std::vector<Seen> seen;
    PlayOptions options;
    options.start_paused = true;
    options.observe = [&](const PlayShown& shown) {
      seen.push_back(Look(shown));
      if (seen.size() > c.keys.size()) return PushKey(SDLK_q);
      for (SDL_Keycode key : c.keys[seen.size() - 1]) PushKey(key);
    };
    Watchdog watchdog(10);
    EXPECT_TRUE(RunPlayLoop(source, options, Sink(), error_)) << error_;
    EXPECT_FALSE(watchdog.fired());
    EXPECT_EQ(c.frames, Frames(seen));
    for (const Seen& s : seen) {
      EXPECT_TRUE(s.paused) << "frame " << s.frame;
      EXPECT_EQ(0u, s.diff.count) << "frame " << s.frame << ": " << s.diff.where;
    }
  }
}

TEST_F(PlayWindow, PlaysByTheClockAndPauseHoldsTheFrame) {
  const int32_t fps = 25;
  MadeUpMovie movie = MakeMovie(32, 24, 16, 100, fps, "");
  PlaySource source = SourceOf(movie);
  std::vector<Seen> seen;
  std::thread later;
  const auto hold = std::chrono::milliseconds(400);
  PlayOptions options;
  options.observe = [&](const PlayShown& shown) {
    seen.push_back(Look(shown));
    if (shown.frame_number == 2) {
      PushKey(SDLK_SPACE);  // before the loop looks at the clock again
      later = std::thread([hold] {
        std::this_thread::sleep_for(hold);
        PushKey(SDLK_RIGHT);
      });
    }
    if (shown.frame_number == 3) PushKey(SDLK_SPACE);  // plays on
    if (shown.frame_number == 5) PushKey(SDLK_q);
  };
  Watchdog watchdog(10);
  EXPECT_TRUE(RunPlayLoop(source, options, Sink(), error_)) << error_;
  if (later.joinable()) later.join();
  EXPECT_FALSE(watchdog.fired());
  ASSERT_EQ((std::vector<int64_t>{0, 1, 2, 3, 4, 5}), Frames(seen));
  // Frames come no sooner than the frame rate lets them.
  const auto period = std::chrono::microseconds(1000000 / fps);
  EXPECT_GE(seen[2].at - seen[0].at, 2 * period - std::chrono::milliseconds(2));
  // Paused at frame 2, nothing else was drawn until the right arrow.
  EXPECT_GE(seen[3].at - seen[2].at, hold);
  EXPECT_TRUE(seen[3].paused);
  EXPECT_FALSE(seen[4].paused);
  for (const Seen& s : seen) EXPECT_EQ(0u, s.diff.count) << "frame " << s.frame << ": " << s.diff.where;
}

TEST_F(PlayWindow, TheTitleReadsRightInBothOfTheDesktopsProperties) {
  // Cue texts as the window's source gives them: UTF-8.
  const char* const texts[] = {"Caf\xC3\xA9",
                               "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBC\xD0\xB8\xD1\x80"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    MadeUpMovie movie = MakeMovie(40, 30, 32, 3, 25, "");
    movie.cues = text;
    PlaySource source = SourceOf(movie);
    std::string printed, why_not;
    PlayOptions options;
    options.start_paused = true;
    options.observe = [&](const PlayShown& shown) {
      printed = TitleProperties(SDL_RenderGetWindow(shown.renderer), why_not);
      PushKey(SDLK_q);
    };
    Watchdog watchdog(10);
    ASSERT_TRUE(RunPlayLoop(source, options, Sink(), error_)) << error_;
    if (!why_not.empty()) GTEST_SKIP() << why_not;
    const std::string title = std::string("zamopreview \xE2\x80\x94 frame 0 (0:00:00.000) \xE2\x80\x94 cue 1: ") + text;
    // The em dash has no place in Latin-1: WM_NAME is compound text, as the ICCCM has it.
    EXPECT_NE(printed.find("WM_NAME(COMPOUND_TEXT) = \"" + title + "\"\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("_NET_WM_NAME(UTF8_STRING) = \"" + title + "\"\n"), std::string::npos) << printed;
  }
}

TEST_F(PlayWindow, WithoutASoundDeviceItPlaysOnAndSaysSoOnce) {
  const struct {
    const char* driver;  // SDL_AUDIODRIVER
    const char* reason;  // in the note's parentheses
  } cases[] = {
      {"dummy", "the audio driver is SDL's dummy"},
      {"none", "Audio target 'none' not available"},  // SDL's own words: no such driver
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.driver);
    err_.clear();
    MadeUpMovie movie = MakeMovie(16, 16, 32, 6, 50, "");
    PlaySource source = SourceOf(movie);
    source.audio = {8000, 1};
    int takes = 0;
    source.take_audio = [&takes](std::vector<int16_t>& samples) {
      ++takes;
      samples.insert(samples.end(), 160, int16_t(1000));
    };
    std::vector<int64_t> frames;
    PlayOptions options;
    options.observe = [&](const PlayShown& shown) {
      frames.push_back(shown.frame_number);
      if (shown.frame_number == 5) PushKey(SDLK_q);
    };
    ScopedEnv driver("SDL_AUDIODRIVER", c.driver);
    Watchdog watchdog(10);
    EXPECT_TRUE(RunPlayLoop(source, options, Sink(), error_)) << error_;
    EXPECT_FALSE(watchdog.fired());
    EXPECT_EQ((std::vector<int64_t>{0, 1, 2, 3, 4, 5}), frames);
    EXPECT_EQ(std::string("zamopreview: no sound device (") + c.reason + "); playing without sound\n", err_);
    EXPECT_GE(takes, 6);
  }
}

// --- On the frame pipeline, with a movie made by ffmpeg -------------------

// A pipeline on a test movie with the committed font and the subtitle file
// `subtitles`, stood on its first frame.
struct MadeMovie {
  std::string path, subtitles;
  PipelineOptions options;
};

bool MakeMovie(const ScopedTempDir& dir, const std::string& cues, uint32_t width, uint32_t height, uint32_t bits,
               MadeMovie& made) {
  std::string error;
  const TestMovie* movie = FindTestMovie("ffv1-15fps.mkv");
  EXPECT_NE(nullptr, movie);
  if (!movie || !MakeTestMovie(*movie, dir.path(), made.path, error)) {
    ADD_FAILURE() << error;
    return false;
  }
  made.subtitles = dir.Write("cues.bis", cues);
  made.options = DefaultPipelineOptions();
  made.options.movie = made.path;
  made.options.subtitles = made.subtitles;
  made.options.font = dir.CopyFont();
  made.options.buffer_width = width;
  made.options.buffer_height = height;
  made.options.bits = bits;
  return true;
}

PreviewPipeline* OpenAtFrame(const PipelineOptions& options, int64_t frame) {
  std::string error;
  PreviewPipeline* p = OpenPipeline(options, error);
  EXPECT_NE(nullptr, p) << error;
  if (p && !SeekPipeline(p, frame)) ADD_FAILURE() << PipelineError(p);
  return p;
}

// The readback against `buffer`, a picture of the shown one's geometry.
ReadbackDiff CompareReadbackWith(const PlayShown& shown, const uint8_t* buffer) {
  PlayShown other = shown;
  other.picture.pixels = buffer;
  return CompareReadback(other);
}

// The sources the window is tried on: movies made up in memory (odd widths
// too, whose 16-bit rows are no whole number of 32-bit words), and the frame
// pipeline on a movie made by ffmpeg, each standing on its first frame.
struct SourceCase {
  const char* what;
  bool pipeline;  // else made up
  uint32_t width, height, bits_per_pixel;
  const char* first_title;   // the window's title on the first frame
  const char* fourth_title;  // and on the fourth
};

const SourceCase kSources[] = {
    {"made up, 64x48, 32 bits", false, 64, 48, 32, "zamopreview \xE2\x80\x94 frame 0 (0:00:00.000) \xE2\x80\x94 no cue",
     "zamopreview \xE2\x80\x94 frame 3 (0:00:00.120) \xE2\x80\x94 no cue"},
    {"made up, 64x48, 16 bits", false, 64, 48, 16, "zamopreview \xE2\x80\x94 frame 0 (0:00:00.000) \xE2\x80\x94 no cue",
     "zamopreview \xE2\x80\x94 frame 3 (0:00:00.120) \xE2\x80\x94 no cue"},
    {"made up, 37x21, 32 bits", false, 37, 21, 32, "zamopreview \xE2\x80\x94 frame 0 (0:00:00.000) \xE2\x80\x94 no cue",
     "zamopreview \xE2\x80\x94 frame 3 (0:00:00.120) \xE2\x80\x94 no cue"},
    {"made up, 37x21, 16 bits", false, 37, 21, 16, "zamopreview \xE2\x80\x94 frame 0 (0:00:00.000) \xE2\x80\x94 no cue",
     "zamopreview \xE2\x80\x94 frame 3 (0:00:00.120) \xE2\x80\x94 no cue"},
    {"the pipeline, 320x240, 32 bits", true, 320, 240, 32,
     "zamopreview \xE2\x80\x94 frame 1 (0:00:00.000) \xE2\x80\x94 cue 1: Where are you going?",
     "zamopreview \xE2\x80\x94 frame 4 (0:00:00.200) \xE2\x80\x94 cue 2: Home."},
    {"the pipeline, 320x240, 16 bits", true, 320, 240, 16,
     "zamopreview \xE2\x80\x94 frame 1 (0:00:00.000) \xE2\x80\x94 cue 1: Where are you going?",
     "zamopreview \xE2\x80\x94 frame 4 (0:00:00.200) \xE2\x80\x94 cue 2: Home."},
};

// A source of a case and what stands behind it; it must stay where it is
// made, as the source refers to it.
struct CaseSource {
  ScopedTempDir dir;
  MadeUpMovie movie;
  MadeMovie made;
  PreviewPipeline* pipeline = nullptr;
  PlaySource source;
  ~CaseSource() { ClosePipeline(pipeline); }
  // The buffer the source holds now.
  std::vector<uint8_t> Current() const {
    if (!pipeline) return movie.buffer;
    const PreviewGeometry g = PipelineGeometryOf(pipeline);
    return std::vector<uint8_t>(PipelineBuffer(pipeline), PipelineBuffer(pipeline) + size_t(g.pitch) * g.height);
  }
};

bool OpenCase(const SourceCase& c, const std::string& cues, CaseSource& s) {
  if (!c.pipeline) {
    s.movie = MakeMovie(c.width, c.height, c.bits_per_pixel, 10, 25, "");
    s.source = SourceOf(s.movie);
    return true;
  }
  if (!MakeMovie(s.dir, cues, c.width, c.height, c.bits_per_pixel, s.made)) return false;
  s.pipeline = OpenAtFrame(s.made.options, 1);
  if (!s.pipeline) return false;
  s.source = PlaySourceOf(s.pipeline, s.made.subtitles, nullptr);
  return true;
}

TEST_F(PlayWindow, EachFrameDrawnIsTheSourcesBufferAndLeftStepsBackExactly) {
  for (const SourceCase& c : kSources) {
    SCOPED_TRACE(c.what);
    if (c.pipeline) ZAMO_SKIP_WITHOUT_TEST_MOVIES();
    err_.clear();
    CaseSource s;
    ASSERT_TRUE(OpenCase(c, "{1}{4}Where are you going?\n{4}{30}Home.\n", s));
    const std::vector<SDL_Keycode> keys = {SDLK_RIGHT, SDLK_RIGHT, SDLK_RIGHT, SDLK_LEFT, SDLK_LEFT};
    std::vector<Seen> seen;
    std::vector<std::vector<uint8_t>> buffers;
    PlayOptions options;
    options.start_paused = true;
    options.observe = [&](const PlayShown& shown) {
      // Paused, the frame shown is the one the source holds.
      buffers.push_back(s.Current());
      Seen look = Look(shown);
      look.diff = CompareReadbackWith(shown, buffers.back().data());
      seen.push_back(look);
      PushKey(seen.size() <= keys.size() ? keys[seen.size() - 1] : SDLK_q);
    };
    Watchdog watchdog(20);
    EXPECT_TRUE(RunPlayLoop(s.source, options, Sink(), error_)) << error_;
    EXPECT_FALSE(watchdog.fired());
    const int64_t first = s.source.first_frame;
    EXPECT_EQ((std::vector<int64_t>{first, first + 1, first + 2, first + 3, first + 2, first + 1}), Frames(seen));
    for (const Seen& look : seen)
      EXPECT_EQ(0u, look.diff.count) << "frame " << look.frame << ": " << look.diff.count
                                     << " pixels differ:" << look.diff.where;
    ASSERT_EQ(6u, buffers.size());
    // The frames a step back reached are those the steps on showed, byte for byte.
    EXPECT_TRUE(buffers[4] == buffers[2]) << "the third frame differs after a step back";
    EXPECT_TRUE(buffers[5] == buffers[1]) << "the second frame differs after a step back";
    EXPECT_TRUE(buffers[0] != buffers[1]);
    EXPECT_EQ(c.first_title, seen[0].title);
    EXPECT_EQ(c.fourth_title, seen[3].title);
    // A source with sound may say that the dummy driver plays none.
    if (s.source.audio.sample_rate == 0) {
      EXPECT_EQ("", err_);
    }
  }
}

// A source whose subtitle file is edited while it stands paused on `frame`.
struct ReloadCase {
  const char* what;
  bool pipeline;  // else made up
  uint32_t width, height;
  int64_t frame;
  const char* last_title;  // the window's title after the second edit
};

// What the source shows on `frame` with the subtitle file `cues`: the made-up
// movie painted from it, or the pipeline's straight run.
std::vector<uint8_t> ShownWith(const ReloadCase& c, const CaseSource& s, const std::string& cues) {
  if (!c.pipeline) {
    MadeUpMovie m = s.movie;
    m.cues = cues;
    m.current = c.frame;
    Paint(m);
    return m.buffer;
  }
  ScopedTempDir other;
  PipelineOptions options = s.made.options;
  options.subtitles = other.Write("cues.bis", cues);
  PreviewPipeline* straight = OpenAtFrame(options, c.frame);
  if (!straight) return {};
  const PreviewGeometry g = PipelineGeometryOf(straight);
  std::vector<uint8_t> drawn(PipelineBuffer(straight), PipelineBuffer(straight) + size_t(g.pitch) * g.height);
  ClosePipeline(straight);
  return drawn;
}

TEST_F(PlayWindow, AnEditedSubtitleFileReloadsOnRAndWhenItChanges) {
  const ReloadCase cases[] = {
      {"made up", false, 40, 30, 0,
       "zamopreview \xE2\x80\x94 frame 0 (0:00:00.000) \xE2\x80\x94 cue 1: {1}{30}Away, now. "},
      {"the pipeline, as the overlay draws it", true, 640, 480, 3,
       "zamopreview \xE2\x80\x94 frame 3 (0:00:00.133) \xE2\x80\x94 cue 1: Away, now."},
  };
  const std::string first = "{1}{30}Where are you going?\n";
  // The same size as the first edit, so only the contents tell them apart.
  const std::string edits[] = {"{1}{30}Home, now.\n", "{1}{30}Away, now.\n"};
  for (const ReloadCase& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.pipeline) ZAMO_SKIP_WITHOUT_TEST_MOVIES();
    err_.clear();
    CaseSource s;
    std::string subtitles;
    if (c.pipeline) {
      ASSERT_TRUE(MakeMovie(s.dir, first, c.width, c.height, 32, s.made));
      s.pipeline = OpenAtFrame(s.made.options, c.frame);
      ASSERT_NE(nullptr, s.pipeline);
      subtitles = s.made.subtitles;
      s.source = PlaySourceOf(s.pipeline, subtitles, nullptr);
    } else {
      subtitles = s.dir.Write("movie.bis", first);
      s.movie = MakeMovie(c.width, c.height, 32, 10, 25, subtitles);
      std::string error;
      ASSERT_TRUE(ReadCues(s.movie, error)) << error;
      s.source = SourceOf(s.movie);
    }
    std::vector<std::vector<uint8_t>> drawn;
    for (const std::string& cues : {first, edits[0], edits[1]}) drawn.push_back(ShownWith(c, s, cues));
    ASSERT_TRUE(drawn[0] != drawn[1] && drawn[1] != drawn[2]) << "the cues draw nothing to tell apart";
    std::vector<Seen> seen;
    std::chrono::steady_clock::time_point edited;
    PlayOptions options;
    options.start_paused = true;
    options.observe = [&](const PlayShown& shown) {
      Seen look = Look(shown);
      look.diff = CompareReadbackWith(shown, drawn[std::min<size_t>(seen.size(), 2)].data());
      seen.push_back(look);
      if (seen.size() == 1) {
        s.dir.Write(subtitles.substr(s.dir.path().size() + 1), edits[0]);
        PushKey(SDLK_r);
      } else if (seen.size() == 2) {
        s.dir.Write(subtitles.substr(s.dir.path().size() + 1), edits[1]);  // no key: the window sees the change
        edited = std::chrono::steady_clock::now();
      } else {
        PushKey(SDLK_q);
      }
    };
    Watchdog watchdog(20);
    EXPECT_TRUE(RunPlayLoop(s.source, options, Sink(), error_)) << error_;
    EXPECT_FALSE(watchdog.fired()) << "the edited file was not reloaded by itself";
    ASSERT_EQ(3u, seen.size());
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(c.frame, seen[i].frame);
      EXPECT_EQ(0u, seen[i].diff.count) << "showing " << i << ": " << seen[i].diff.count
                                        << " pixels differ from the drawing with its file:" << seen[i].diff.where;
    }
    EXPECT_NE(seen[0].title, seen[1].title);
    EXPECT_EQ(std::string(c.last_title), seen[2].title);
    EXPECT_LE(seen[2].at - edited, std::chrono::milliseconds(3000)) << "the file's change was seen late";
    if (s.source.audio.sample_rate == 0) {
      EXPECT_EQ("", err_);
    }
  }
}

// The levels of what was heard, in runs: each a level and its samples.
std::vector<std::pair<int16_t, int>> HeardRuns(const std::string& bytes) {
  std::vector<std::pair<int16_t, int>> runs;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const int16_t level = int16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8);
    if (level == 0) continue;  // silence when the queue ran dry
    if (runs.empty() || runs.back().first != level) runs.push_back({level, 0});
    ++runs.back().second;
  }
  return runs;
}

// SDL's disk driver plays into a file, in real time, so the sound that
// reached the "speakers" can be read back. The made-up movie's sound is a
// level of its own for each frame (100 for frame 0, 200 for 1...), so what
// was heard shows the order too; the pipeline plays its movie to the end.
TEST_F(PlayWindow, WithSoundThePicturesFollowTheSoundPlayed) {
  ZAMO_SKIP_WITHOUT_DISK_AUDIO();
  const struct {
    const char* what;
    bool pipeline;
    int slack_ms;  // how much sooner than its time the last frame may come
  } cases[] = {{"made up, 16x16, 16 bits, 20 frames at 25 fps, 8 kHz", false, 5},
               {"the pipeline, 320x240, 32 bits", true, 50}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.pipeline) ZAMO_SKIP_WITHOUT_TEST_MOVIES();
    err_.clear();
    CaseSource s;
    const int32_t fps = 25, rate = 8000, per_frame = rate / fps;
    int64_t last = 9;  // the frame the window quits on
    if (c.pipeline) {
      ASSERT_TRUE(MakeMovie(s.dir, "{1}{30}Where are you going?\n", 320, 240, 32, s.made));
      s.pipeline = OpenAtFrame(s.made.options, 1);
      ASSERT_NE(nullptr, s.pipeline);
      ASSERT_NE(0u, PipelineAudioRate(s.pipeline));
      s.source = PlaySourceOf(s.pipeline, s.made.subtitles, nullptr);
      last = FindTestMovie("ffv1-15fps.mkv")->frames;
    } else {
      s.movie = MakeMovie(16, 16, 16, 20, fps, "");
      s.source = SourceOf(s.movie);
      s.source.audio = {rate, 1};
      s.source.take_audio = [&s, sound_of = int64_t(-1)](std::vector<int16_t>& samples) mutable {
        if (sound_of == s.movie.current) return;
        sound_of = s.movie.current;
        samples.insert(samples.end(), size_t(per_frame), int16_t(100 * (s.movie.current + 1)));
      };
    }
    const std::string heard = s.dir.File("heard.raw");
    ScopedEnv driver("SDL_AUDIODRIVER", "disk"), file("SDL_DISKAUDIOFILE", heard.c_str());
    std::vector<Seen> seen;
    PlayOptions options;
    options.observe = [&](const PlayShown& shown) {
      seen.push_back(Look(shown));
      if (shown.frame_number == last) PushKey(SDLK_q);
    };
    Watchdog watchdog(20);
    EXPECT_TRUE(RunPlayLoop(s.source, options, Sink(), error_)) << error_;
    EXPECT_FALSE(watchdog.fired());
    EXPECT_EQ("", err_);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(last, seen.back().frame) << seen.size() << " frames shown";
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_LT(seen[i - 1].frame, seen[i].frame);
    for (const Seen& look : seen) EXPECT_EQ(0u, look.diff.count) << "frame " << look.frame << ": " << look.diff.where;
    // The sound set the pace: the last frame came when its time had been heard.
    const double seconds = double(last - s.source.first_frame) * s.source.rate_denominator / s.source.rate_numerator;
    EXPECT_GE(seen.back().at - seen.front().at, std::chrono::milliseconds(int(seconds * 1000) - c.slack_ms));
    const std::string bytes = ReadFileBytes(heard);
    const double heard_seconds = double(bytes.size()) / (2.0 * s.source.audio.sample_rate * s.source.audio.channels);
    EXPECT_GE(heard_seconds, seconds - 0.1);
    if (c.pipeline) continue;
    // Every frame was shown, and what was heard is the frames' levels in
    // order, each whole but the last.
    EXPECT_EQ(size_t(last + 1), seen.size());
    const std::vector<std::pair<int16_t, int>> runs = HeardRuns(bytes);
    ASSERT_GE(runs.size(), 5u) << bytes.size() << " bytes heard";
    for (size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(100 * int(i + 1), runs[i].first) << "run " << i;
      if (i + 1 < runs.size()) {
        EXPECT_EQ(per_frame, runs[i].second) << "run " << i;
      }
    }
  }
}

TEST_F(PlayWindow, ZamopreviewPlayWithoutADisplayExitsTwoWithOneLine) {
  ZAMO_SKIP_WITHOUT_TEST_MOVIES();
  ScopedTempDir dir;
  MadeMovie made;
  ASSERT_TRUE(MakeMovie(dir, "{1}{30}Where are you going?\n", 320, 240, 32, made));
  ScopedEnv driver("SDL_VIDEODRIVER", "no-such-display");
  const char* argv[] = {"--play", "--font", made.options.font.c_str(), made.path.c_str(), made.subtitles.c_str()};
  std::string out, err;
  const zamo::ExitStatus status = RunZamopreview(5, argv, out, err);
  EXPECT_EQ(2, status);
  EXPECT_EQ(0u, err.rfind("zamopreview: no display: ", 0)) << err;
  EXPECT_EQ(1, std::count(err.begin(), err.end(), '\n')) << err;
}

TEST(PlayWithoutDisplay, FailsWithOneLine) {
  const struct {
    const char* what;
    const char* video_driver;  // SDL_VIDEODRIVER; null: unset
    const char* display;       // DISPLAY; null: unset
  } cases[] = {
      {"a video driver SDL lacks", "no-such-display", ":0"},
      {"no display at all: SDL would draw into memory, unseen", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedEnv driver("SDL_VIDEODRIVER", c.video_driver), display("DISPLAY", c.display),
        wayland("WAYLAND_DISPLAY", nullptr);
    if (!c.video_driver && SdlFindsADisplay()) continue;  // a platform whose display is always there
    MadeUpMovie movie = MakeMovie(16, 16, 32, 2, 25, "");
    PlaySource source = SourceOf(movie);
    std::string notes, error;
    Watchdog watchdog(5);
    const bool played = RunPlayLoop(
        source, PlayOptions(), [&notes](const std::string& lines) { notes += lines; }, error);
    EXPECT_FALSE(watchdog.fired()) << "it played where nothing shows";
    EXPECT_FALSE(played);
    EXPECT_EQ(0u, error.rfind("no display: ", 0)) << error;
    EXPECT_EQ(0, std::count(error.begin(), error.end(), '\n')) << error;
    EXPECT_EQ("", notes);
  }
}

TEST(PlayTitle, NamesTheFrameItsTimeAndTheCue) {
  const struct {
    int64_t frame;
    double seconds;
    uint32_t cue;
    const char* text;
    const char* title;
  } cases[] = {
      // Frame 123 at 24000/1001 frames a second starts 5.0884 s in.
      {123, 122 * 1001 / 24000.0, 4, "Where are you going?",
       "zamopreview \xE2\x80\x94 frame 123 (0:00:05.088) \xE2\x80\x94 cue 4: Where are you going?"},
      {0, 0, 0, "", "zamopreview \xE2\x80\x94 frame 0 (0:00:00.000) \xE2\x80\x94 no cue"},
      {7, 0.24, 2, "Two|lines\nand\ta tab",
       "zamopreview \xE2\x80\x94 frame 7 (0:00:00.240) \xE2\x80\x94 cue 2: Two|lines and a tab"},
      {90001, 3600, 1, "", "zamopreview \xE2\x80\x94 frame 90001 (1:00:00.000) \xE2\x80\x94 cue 1:"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.title, PlayTitle(c.frame, c.seconds, c.cue, c.text)) << c.text;
}

}  // namespace
