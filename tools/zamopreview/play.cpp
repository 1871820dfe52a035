// The --play window: SDL2's window, renderer, streaming texture and audio
// queue around a PlaySource, and the loop that times the frames.
//
// Timing: frame f is due when the clock has run (f - origin) frame periods
// since the origin, the point where playing last began (start, resume, step,
// seek). With sound the clock is the sound played, so the picture follows
// the speakers; without it, the wall clock. The source runs one frame ahead
// of the window while it plays, so that each frame's sound is queued before
// its picture is due.
#include "play.h"

#include <SDL.h>
#include <string.h>

#include "read_file.h"

namespace zamo::zamopreview {
namespace {

const double kSeekSeconds = 10.0;       // s, page up and page down
const uint32_t kWatchIntervalMs = 500;  // ms between looks at the subtitle file
const uint32_t kLongestWaitMs = 10;     // ms the loop waits for an event at most
// The device takes the sound in pieces of at most this many seconds (as a
// power of two of samples per channel): the clock that times the pictures
// moves in such steps.
const double kAudioPieceSeconds = 0.025;  // s
const uint16_t kMostAudioPieceSamples = 4096;
const uint32_t kBytesPerSample = 2;  // signed 16-bit

using Sink = std::function<void(const std::string& lines)>;

// What was last seen of the subtitle file: its whole contents, as a file of
// a few kilobytes is read quickly and an edit within the same second, of
// the same size, still shows.
struct FileWatch {
  std::string path;
  bool present;
  std::string contents;
  uint32_t next_look_ms;
};

bool LookAgain(FileWatch& watch) {
  std::string contents, error;
  const bool present = ReadWholeFile(watch.path, contents, error);
  const bool changed = present != watch.present || contents != watch.contents;
  watch.present = present;
  watch.contents.swap(contents);
  return changed;
}

struct Player {
  PlaySource* source;
  Sink err;
  SDL_Window* window;
  SDL_Renderer* renderer;
  SDL_Texture* texture;
  uint32_t texture_format;
  uint32_t width, height;
  SDL_AudioDeviceID audio;  // 0: no sound
  uint32_t audio_bytes_per_second;
  double frame_seconds;

  bool paused;
  bool at_end;
  bool ahead;  // the source holds the frame after the shown one
  int64_t shown_frame;
  int64_t origin_frame;         // due when the clock stands at the origin
  uint64_t origin_counter;      // the wall clock at the origin
  uint64_t queued_audio_bytes;  // since the origin
  // The wall clock when the queue was first seen empty, 0 while it holds
  // sound: a movie whose sound ends before its pictures goes on by the wall
  // clock from there.
  uint64_t starved_counter;
  double starved_seconds;
  std::vector<int16_t> samples;
  std::string title;
};

double CounterSeconds(uint64_t from, uint64_t to) { return double(to - from) / double(SDL_GetPerformanceFrequency()); }

// Seconds of playing since the origin.
double ClockSeconds(Player& p) {
  const uint64_t now = SDL_GetPerformanceCounter();
  if (!p.audio) return CounterSeconds(p.origin_counter, now);
  const uint32_t waiting = SDL_GetQueuedAudioSize(p.audio);
  const double played = double(p.queued_audio_bytes - waiting) / p.audio_bytes_per_second;
  if (waiting != 0) {
    p.starved_counter = 0;
    return played;
  }
  if (p.starved_counter == 0) {
    p.starved_counter = now;
    p.starved_seconds = played;
  }
  return p.starved_seconds + CounterSeconds(p.starved_counter, now);
}

void QueueSound(Player& p) {
  if (!p.source->take_audio) return;
  p.samples.clear();
  p.source->take_audio(p.samples);
  if (!p.audio || p.samples.empty()) return;
  const uint32_t bytes = uint32_t(p.samples.size() * kBytesPerSample);
  if (SDL_QueueAudio(p.audio, p.samples.data(), bytes) == 0) p.queued_audio_bytes += bytes;
}

// Playing begins anew from the frame after the shown one: the sound of the
// old timeline, queued or still with the source, is dropped.
void Rebase(Player& p) {
  if (p.audio) SDL_ClearQueuedAudio(p.audio);
  if (p.source->take_audio) {
    p.samples.clear();
    p.source->take_audio(p.samples);
  }
  p.queued_audio_bytes = 0;
  p.starved_counter = 0;
  p.origin_frame = p.shown_frame + 1;
  p.origin_counter = SDL_GetPerformanceCounter();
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
  if (picture.width != p.width || picture.height != p.height) {
    SDL_SetWindowSize(p.window, int(picture.width), int(picture.height));
    SDL_RenderSetLogicalSize(p.renderer, 0, 0);
  }
  p.width = picture.width;
  p.height = picture.height;
  return p.texture != nullptr;
}

// Shows the source's current frame.
bool Draw(Player& p, const PlayOptions& options) {
  const PlayPicture picture = p.source->picture();
  if (!picture.pixels || !MakeTexture(p, picture)) return false;
  SDL_UpdateTexture(p.texture, nullptr, picture.pixels, int(picture.pitch));
  SDL_RenderClear(p.renderer);
  SDL_RenderCopy(p.renderer, p.texture, nullptr, nullptr);
  p.shown_frame = p.source->frame_number();
  p.ahead = false;
  const uint32_t cue = p.source->cue_number ? p.source->cue_number() : 0;
  p.title = PlayTitle(p.shown_frame, cue, cue && p.source->cue_text ? p.source->cue_text() : std::string());
  SDL_SetWindowTitle(p.window, p.title.c_str());
  if (options.observe) options.observe({p.renderer, picture, p.shown_frame, cue, p.paused, p.title.c_str()});
  SDL_RenderPresent(p.renderer);
  return true;
}

// The source back on the shown frame, when it ran ahead.
void BackToShown(Player& p) {
  if (p.ahead && p.source->seek(p.shown_frame)) p.ahead = false;
}

void SeekTo(Player& p, int64_t frame, const PlayOptions& options) {
  if (frame < 0) frame = 0;
  if (!p.source->seek(frame)) return;
  p.at_end = false;
  Draw(p, options);
  Rebase(p);
}

void StepOn(Player& p, const PlayOptions& options) {
  if (!p.ahead && !p.source->next()) {
    p.at_end = true;
    return;
  }
  Draw(p, options);
  Rebase(p);
}

void Reload(Player& p, const PlayOptions& options) {
  if (!p.source->reload) return;
  std::string error;
  if (!p.source->reload(error)) {
    p.err("zamopreview: " + error + "\n");
    return;
  }
  if (!p.paused) return;  // the frame ahead has the new file; it shows next
  if (p.ahead) BackToShown(p);
  Draw(p, options);
}

void SetPaused(Player& p, bool paused) {
  p.paused = paused;
  if (p.audio) SDL_PauseAudioDevice(p.audio, paused ? 1 : 0);
  if (!paused) Rebase(p);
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
      if (p.shown_frame > 0) SeekTo(p, p.shown_frame - 1, options);
      break;
    case SDLK_PAGEUP: SeekTo(p, p.shown_frame + seek_frames, options); break;
    case SDLK_PAGEDOWN: SeekTo(p, p.shown_frame - seek_frames, options); break;
    case SDLK_r: Reload(p, options); break;
    default: break;
  }
  return true;
}

void OpenSound(Player& p) {
  const PlayAudioFormat& format = p.source->audio;
  if (format.sample_rate <= 0 || format.channels <= 0) return;
  std::string reason;
  const char* driver = nullptr;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    reason = SDL_GetError();
  } else if ((driver = SDL_GetCurrentAudioDriver()) && strcmp(driver, "dummy") == 0) {
    // SDL's dummy driver opens, and swallows the sound unheard.
    reason = "the audio driver is SDL's dummy";
  } else {
    SDL_AudioSpec want, have;
    SDL_zero(want);
    want.freq = format.sample_rate;
    want.format = AUDIO_S16SYS;
    want.channels = uint8_t(format.channels);
    want.samples = kMostAudioPieceSamples;
    while (want.samples > 16 && want.samples > format.sample_rate * kAudioPieceSeconds) want.samples /= 2;
    // No changes allowed: SDL converts the source's sound for the device.
    p.audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!p.audio) reason = SDL_GetError();
  }
  if (!p.audio) {
    p.err("zamopreview: no sound device (" + reason + "); playing without sound\n");
    return;
  }
  p.audio_bytes_per_second = uint32_t(format.sample_rate) * uint32_t(format.channels) * kBytesPerSample;
}

void ClosePlayer(Player& p) {
  if (p.audio) SDL_CloseAudioDevice(p.audio);
  if (p.texture) SDL_DestroyTexture(p.texture);
  if (p.renderer) SDL_DestroyRenderer(p.renderer);
  if (p.window) SDL_DestroyWindow(p.window);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

PlayStatus Fail(Player& p, const std::string& what) {
  p.err("zamopreview: " + what + "\n");
  ClosePlayer(p);
  return kPlayFailed;
}

}  // namespace

std::string PlayTitle(int64_t frame_number, uint32_t cue_number, const std::string& cue_text) {
  std::string title = "zamopreview \xE2\x80\x94 frame " + std::to_string(frame_number) + " \xE2\x80\x94 ";
  if (cue_number == 0) return title + "no cue";
  title += "cue " + std::to_string(cue_number) + ":";
  if (!cue_text.empty()) title += " ";
  for (char c : cue_text) title += (unsigned char)c < 0x20 || c == 0x7F ? ' ' : c;
  return title;
}

PlayStatus RunPlayLoop(PlaySource& source, const PlayOptions& options, const Sink& err) {
  Player p{};
  p.source = &source;
  p.err = err;
  if (source.rate_numerator <= 0 || source.rate_denominator <= 0) {
    err("zamopreview: the movie has no frame rate to play it at\n");
    return kPlayFailed;
  }
  p.frame_seconds = double(source.rate_denominator) / source.rate_numerator;
  SDL_SetMainReady();  // the program's own main, not SDL's
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Fail(p, std::string("no display: ") + SDL_GetError());
  const PlayPicture first = source.picture();
  if (!first.pixels || first.width == 0 || first.height == 0) return Fail(p, "the movie has no frame to show");
  p.window = SDL_CreateWindow("zamopreview", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, int(first.width),
                              int(first.height), 0);
  if (!p.window) return Fail(p, std::string("no window: ") + SDL_GetError());
  p.renderer = SDL_CreateRenderer(p.window, -1, 0);
  if (!p.renderer) return Fail(p, std::string("no renderer: ") + SDL_GetError());
  if (!MakeTexture(p, first)) return Fail(p, std::string("no texture: ") + SDL_GetError());
  OpenSound(p);
  p.paused = options.start_paused;
  FileWatch watch{source.subtitle_path, false, std::string(), SDL_GetTicks() + kWatchIntervalMs};
  if (!watch.path.empty()) LookAgain(watch);

  Draw(p, options);
  // The first frame is shown at the origin, with its sound.
  p.origin_frame = p.shown_frame;
  p.origin_counter = SDL_GetPerformanceCounter();
  QueueSound(p);
  if (p.audio && !p.paused) SDL_PauseAudioDevice(p.audio, 0);

  bool running = true;
  while (running) {
    // Every event waiting is handled before the clock is read, so that a
    // key pushed while a frame was shown acts before the next frame.
    SDL_Event event;
    uint32_t wait_ms = kLongestWaitMs;
    if (!p.paused && !p.at_end && p.ahead) {
      const double late = ClockSeconds(p) - double(p.shown_frame + 1 - p.origin_frame) * p.frame_seconds;
      wait_ms = late >= 0 ? 0 : uint32_t(-late * 1000.0) < kLongestWaitMs ? uint32_t(-late * 1000.0) : wait_ms;
    }
    if (SDL_WaitEventTimeout(&event, int(wait_ms))) {
      running = HandleEvent(p, event, options);
      while (running && SDL_PollEvent(&event)) running = HandleEvent(p, event, options);
      if (!running) break;
    }
    if (!watch.path.empty() && SDL_TICKS_PASSED(SDL_GetTicks(), watch.next_look_ms)) {
      watch.next_look_ms = SDL_GetTicks() + kWatchIntervalMs;
      if (LookAgain(watch)) Reload(p, options);
    }
    if (p.paused || p.at_end) continue;
    if (!p.ahead) {
      if (!p.source->next()) {
        p.at_end = true;
        continue;
      }
      p.ahead = true;
      QueueSound(p);
    }
    const double due = double(p.shown_frame + 1 - p.origin_frame) * p.frame_seconds;
    if (ClockSeconds(p) >= due) Draw(p, options);
  }
  ClosePlayer(p);
  return kPlayEnded;
}

}  // namespace zamo::zamopreview
