// The --play window: SDL2's window, renderer, streaming texture and audio
// queue around a PlaySource, and the loop that times the frames (its sound
// and clock: play_sound.cpp; the pipeline as a source: play_preview.cpp).
//
// Timing: a frame is shown when the clock reaches its time. With sound the
// clock is the sound played, so the picture follows the speakers: the time
// of the first sample queued since the last seek, plus what the device has
// taken since. Without it, the wall clock, restarted from the shown frame's
// time at each start, resume, step and seek. While it plays, the loop
// decodes ahead into copies of the frames until a few hundred milliseconds
// of sound are queued, as the sound of a frame comes out of the demuxer a
// few packets after its picture.
#include "play.h"

#include <SDL.h>
#include <string.h>

#include "play_player.h"
#include "tools/common/io/read_file.h"
#include "window_title.h"

namespace zamo::zamopreview {
namespace {

const double kSeekSeconds = 10.0;         // s, page up and page down
const uint32_t kWatchIntervalMs = 500;    // ms between looks at the subtitle file
const uint32_t kLongestWaitMs = 10;       // ms the loop waits for an event at most
const double kSoundAheadSeconds = 0.3;    // s of sound kept queued while playing
const size_t kMostBytesAhead = 64 << 20;  // bytes of frames decoded ahead at most

using Sink = std::function<void(const std::string& lines)>;

// What was last seen of the subtitle file: its whole contents, as a file of
// a few kilobytes is read quickly and an edit within the same second, of
// the same size, still shows.
struct FileWatch {
  const FileIo* io;
  std::string path;
  bool present;
  std::string contents;
  uint32_t next_look_ms;
};

bool LookAgain(FileWatch& watch) {
  std::string contents, error;
  const bool present = ReadWholeFile(*watch.io, watch.path, contents, error);
  const bool changed = present != watch.present || contents != watch.contents;
  watch.present = present;
  watch.contents.swap(contents);
  return changed;
}

// A copy of the source's current frame.
Frame Decoded(const PlaySource& source) {
  Frame f;
  f.picture = source.picture();
  if (f.picture.pixels)
    f.pixels.assign(f.picture.pixels, f.picture.pixels + size_t(f.picture.pitch) * f.picture.height);
  f.picture.pixels = f.pixels.empty() ? nullptr : f.pixels.data();
  f.number = source.frame_number();
  f.time = source.frame_time ? source.frame_time() : double(f.number - source.first_frame);
  f.cue = source.cue_number ? source.cue_number() : 0;
  if (f.cue && source.cue_text) f.cue_text = source.cue_text();
  return f;
}

bool MakeTexture(Player& p, const PlayPicture& picture) {
  // bgr0 on a little-endian machine is the 32-bit word 0x00RRGGBB, which
  // SDL calls RGB888 (XRGB8888).
  const uint32_t format = picture.bits_per_pixel == 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888;
  if (p.texture && format == p.texture_format && picture.width == p.width && picture.height == p.height) return true;
  if (p.texture) SDL_DestroyTexture(p.texture);
  p.texture =
      SDL_CreateTexture(p.renderer, format, SDL_TEXTUREACCESS_STREAMING, int(picture.width), int(picture.height));
  p.texture_format = format;
  if (picture.width != p.width || picture.height != p.height)
    SDL_SetWindowSize(p.window, int(picture.width), int(picture.height));
  p.width = picture.width;
  p.height = picture.height;
  return p.texture != nullptr;
}

void Show(Player& p, Frame frame, const PlayOptions& options) {
  p.shown = std::move(frame);
  const PlayPicture& picture = p.shown.picture;
  if (!picture.pixels || !MakeTexture(p, picture)) return;
  SDL_UpdateTexture(p.texture, nullptr, picture.pixels, int(picture.pitch));
  SDL_RenderClear(p.renderer);
  SDL_RenderCopy(p.renderer, p.texture, nullptr, nullptr);
  // The frame's time by the movie's rate, as every report gives it beside a
  // frame: the subtitles' times were made frames by the same rule.
  const double fps = double(p.source->rate_numerator) / double(p.source->rate_denominator);
  const double seconds = double(p.shown.number - p.source->first_frame) / fps;
  std::string title = PlayTitle(p.shown.number, seconds, p.shown.cue, p.shown.cue_text);
  if (title != p.title) {
    p.title.swap(title);
    SDL_SetWindowTitle(p.window, p.title.c_str());
    SetDesktopTitle(p.window, p.title);
  }
  if (options.observe) options.observe({p.renderer, picture, p.shown.number, p.shown.cue, p.paused, p.title.c_str()});
  SDL_RenderPresent(p.renderer);
}

// Shows the source's current frame, with nothing decoded ahead.
void ShowCurrent(Player& p, const PlayOptions& options) {
  p.ahead.clear();
  Show(p, Decoded(*p.source), options);
  RestartWallClock(p);
}

// Decodes one frame more into `ahead`; false at the source's end.
bool DecodeAhead(Player& p) {
  if (p.source_ended) return false;
  if (!p.source->next()) {
    p.source_ended = true;
    TakeSound(p);  // the rest of the track
    return false;
  }
  p.ahead.push_back(Decoded(*p.source));
  TakeSound(p);
  return true;
}

void SeekTo(Player& p, int64_t frame, const PlayOptions& options) {
  if (frame < p.source->first_frame) frame = p.source->first_frame;
  if (frame == p.shown.number && p.ahead.empty()) return;
  p.source_ended = false;
  if (p.source->seek(frame)) {
    RestartSound(p);
    ShowCurrent(p, options);
    return;
  }
  // Past the end: the window stays on its frame, and the source goes back to it.
  p.ahead.clear();
  if (p.source->seek(p.shown.number)) RestartSound(p);
}

void StepOn(Player& p, const PlayOptions& options) {
  if (p.ahead.empty() && !DecodeAhead(p)) return;
  Frame next = std::move(p.ahead.front());
  p.ahead.pop_front();
  Show(p, std::move(next), options);
  RestartWallClock(p);
}

void Reload(Player& p, const PlayOptions& options) {
  if (!p.source->reload) return;
  std::string error;
  if (!p.source->reload(error)) {
    p.notes("zamopreview: " + error + "\n");
    return;
  }
  // Playing, the frames already decoded show the old cues for a moment;
  // paused, the shown frame is drawn again with the new ones.
  if (!p.paused) return;
  if (!p.ahead.empty() || p.source_ended) {
    p.source_ended = false;
    if (!p.source->seek(p.shown.number)) return;
    RestartSound(p);
  }
  ShowCurrent(p, options);
}

void SetPaused(Player& p, bool paused) {
  p.paused = paused;
  if (p.audio) SDL_PauseAudioDevice(p.audio, paused ? 1 : 0);
  if (!paused) RestartWallClock(p);
}

// False when the player quits.
bool HandleEvent(Player& p, const SDL_Event& event, const PlayOptions& options) {
  if (event.type == SDL_QUIT) return false;
  if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) return false;
  if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) {
    SDL_RenderCopy(p.renderer, p.texture, nullptr, nullptr);
    SDL_RenderPresent(p.renderer);
  }
  if (event.type != SDL_KEYDOWN) return true;
  const int64_t seek_frames = int64_t(kSeekSeconds / p.frame_seconds + 0.5);
  switch (event.key.keysym.sym) {
    case SDLK_q: return false;
    case SDLK_SPACE: SetPaused(p, !p.paused); break;
    case SDLK_RIGHT: StepOn(p, options); break;
    case SDLK_LEFT:
      if (p.shown.number > p.source->first_frame) SeekTo(p, p.shown.number - 1, options);
      break;
    case SDLK_PAGEUP: {
      // Short of 10 s before the end: to the last frame.
      int64_t frame = p.shown.number + seek_frames;
      const int64_t last = p.source->last_frame ? p.source->last_frame() : 0;
      if (last > 0 && frame > last) frame = last;
      SeekTo(p, frame, options);
      break;
    }
    case SDLK_PAGEDOWN: SeekTo(p, p.shown.number - seek_frames, options); break;
    case SDLK_r: Reload(p, options); break;
    default: break;
  }
  return true;
}

// SDL_VIDEODRIVER asks for it.
bool ShowsAnything() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || (strcmp(driver, "offscreen") != 0 && strcmp(driver, "dummy") != 0)) return true;
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  return asked && strstr(asked, driver);
}

void ClosePlayer(Player& p) {
  if (p.audio) SDL_CloseAudioDevice(p.audio);
  if (p.texture) SDL_DestroyTexture(p.texture);
  if (p.renderer) SDL_DestroyRenderer(p.renderer);
  if (p.window) SDL_DestroyWindow(p.window);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Fail(Player& p, const std::string& what, std::string& error) {
  error = what;
  ClosePlayer(p);
  return false;
}

// While playing: decodes ahead and shows what is due.
void PlayOn(Player& p, const PlayOptions& options) {
  while (p.ahead.size() < p.most_ahead &&
         (p.ahead.empty() || (p.audio && SoundQueuedSeconds(p) < kSoundAheadSeconds)) && DecodeAhead(p)) {
  }
  if (p.ahead.empty()) return;
  const double now = ClockSeconds(p);
  if (now < p.ahead.front().time) return;
  // A frame whose successor is due too is late: the picture catches up with
  // the sound by leaving it out.
  while (p.ahead.size() > 1 && now >= p.ahead[1].time) p.ahead.pop_front();
  Frame next = std::move(p.ahead.front());
  p.ahead.pop_front();
  Show(p, std::move(next), options);
}

uint32_t WaitMs(Player& p) {
  if (p.paused || p.ahead.empty()) return kLongestWaitMs;
  const double early = p.ahead.front().time - ClockSeconds(p);
  if (early <= 0) return 0;
  return early * 1000.0 < kLongestWaitMs ? uint32_t(early * 1000.0) : kLongestWaitMs;
}

void DropSdlLine(void*, int, SDL_LogPriority, const char*) {}

}  // namespace

bool RunPlayLoop(PlaySource& source, const PlayOptions& options, const Sink& notes, std::string& error) {
  Player p{};
  p.source = &source;
  p.notes = notes;
  if (source.rate_numerator <= 0 || source.rate_denominator <= 0) {
    error = "the movie has no frame rate to play it at";
    return false;
  }
  p.frame_seconds = double(source.rate_denominator) / source.rate_numerator;
  SDL_SetMainReady();  // the program's own main, not SDL's
  // SDL's own lines would come before ours, which say what matters of the same faults.
  SDL_LogSetOutputFunction(DropSdlLine, nullptr);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Fail(p, std::string("no display: ") + SDL_GetError(), error);
  if (!ShowsAnything())
    return Fail(p,
                std::string("no display: SDL found only its ") + SDL_GetCurrentVideoDriver() +
                    " video driver, which shows nothing",
                error);
  const PlayPicture first = source.picture();
  if (!first.pixels || first.width == 0 || first.height == 0) return Fail(p, "the movie has no frame to show", error);
  p.most_ahead = kMostBytesAhead / (size_t(first.pitch) * first.height + 1);
  if (p.most_ahead == 0) p.most_ahead = 1;
  p.window = SDL_CreateWindow("zamopreview", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, int(first.width),
                              int(first.height), 0);
  if (!p.window) return Fail(p, std::string("no window: ") + SDL_GetError(), error);
  p.renderer = SDL_CreateRenderer(p.window, -1, 0);
  if (!p.renderer) return Fail(p, std::string("no renderer: ") + SDL_GetError(), error);
  if (!MakeTexture(p, first)) return Fail(p, std::string("no texture: ") + SDL_GetError(), error);
  OpenSound(p);
  p.paused = options.start_paused;
  FileWatch watch{source.files ? source.files : &PlatformFileIo(), source.subtitle_path, false, std::string(),
                  SDL_GetTicks() + kWatchIntervalMs};
  if (!watch.path.empty()) LookAgain(watch);

  RestartSound(p);
  ShowCurrent(p, options);
  TakeSound(p);
  if (p.audio && !p.paused) SDL_PauseAudioDevice(p.audio, 0);

  bool running = true;
  while (running) {
    // Every event waiting is handled before the clock is read, so that a
    // key pushed while a frame was shown acts before the next frame.
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, int(WaitMs(p)))) {
      running = HandleEvent(p, event, options);
      while (running && SDL_PollEvent(&event)) running = HandleEvent(p, event, options);
      if (!running) break;
    }
    if (!watch.path.empty() && SDL_TICKS_PASSED(SDL_GetTicks(), watch.next_look_ms)) {
      watch.next_look_ms = SDL_GetTicks() + kWatchIntervalMs;
      if (LookAgain(watch)) Reload(p, options);
    }
    if (!p.paused) PlayOn(p, options);
  }
  ClosePlayer(p);
  return true;
}

}  // namespace zamo::zamopreview
