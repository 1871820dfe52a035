// The --play window: SDL2's window, renderer, streaming texture and audio
// queue around a PlaySource, the loop that times the frames, and the
// pipeline as a source (PlayPreview, the tool's --play).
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
#include <stdio.h>
#include <string.h>

#include <deque>

#include "tools/common/cli/exit_status.h"
#include "tools/common/font/font_code_page.h"
#include "tools/common/io/read_file.h"
#include "tools/common/text/utf8.h"
#include "window_title.h"
#include "zamopreview_internal.h"

namespace zamo::zamopreview {
namespace {

const double kSeekSeconds = 10.0;         // s, page up and page down
const uint32_t kWatchIntervalMs = 500;    // ms between looks at the subtitle file
const uint32_t kLongestWaitMs = 10;       // ms the loop waits for an event at most
const uint32_t kBytesPerSample = 2;       // signed 16-bit
const double kSoundAheadSeconds = 0.3;    // s of sound kept queued while playing
const size_t kMostBytesAhead = 64 << 20;  // bytes of frames decoded ahead at most
// The device takes the sound in pieces of at most this many seconds (as a
// power of two of samples per channel): the clock that times the pictures
// moves in such steps.
const double kAudioPieceSeconds = 0.025;  // s
const uint16_t kMostAudioPieceSamples = 4096;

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

// A frame decoded, kept until it is shown: the source's buffer is
// overwritten by the next decode.
struct Frame {
  std::vector<uint8_t> pixels;
  PlayPicture picture;  // its pixels point into `pixels`
  int64_t number;
  double time;
  uint32_t cue;
  std::string cue_text;
};

struct Player {
  PlaySource* source;
  Sink notes;
  SDL_Window* window;
  SDL_Renderer* renderer;
  SDL_Texture* texture;
  uint32_t texture_format;
  uint32_t width, height;
  double frame_seconds;
  size_t most_ahead;  // frames

  SDL_AudioDeviceID audio;  // 0: no sound
  uint32_t audio_bytes_per_second;
  double queue_time;            // s: the time of the first sample queued since the last seek
  uint64_t queued_audio_bytes;  // since then
  // The wall clock when the queue was first seen empty, 0 while it holds
  // sound: a movie whose sound ends before its pictures goes on by the wall
  // clock from there.
  uint64_t starved_counter;
  double starved_time;

  double wall_time;  // s: the time of the wall clock's start, without sound
  uint64_t wall_counter;

  bool paused;
  bool source_ended;  // the source has no frame after those decoded
  std::deque<Frame> ahead;
  Frame shown;
  std::vector<int16_t> samples;
  std::string title;
};

double CounterSeconds(uint64_t from, uint64_t to) { return double(to - from) / double(SDL_GetPerformanceFrequency()); }

double ClockSeconds(Player& p) {
  const uint64_t now = SDL_GetPerformanceCounter();
  if (!p.audio) return p.wall_time + CounterSeconds(p.wall_counter, now);
  const uint32_t waiting = SDL_GetQueuedAudioSize(p.audio);
  const double played = p.queue_time + double(p.queued_audio_bytes - waiting) / p.audio_bytes_per_second;
  if (waiting != 0 || p.paused) {
    p.starved_counter = 0;
    return played;
  }
  if (p.starved_counter == 0) {
    p.starved_counter = now;
    p.starved_time = played;
  }
  return p.starved_time + CounterSeconds(p.starved_counter, now);
}

void RestartWallClock(Player& p) {
  p.wall_time = p.shown.time;
  p.wall_counter = SDL_GetPerformanceCounter();
}

void TakeSound(Player& p) {
  if (!p.source->take_audio) return;
  p.samples.clear();
  p.source->take_audio(p.samples);
  if (!p.audio || p.samples.empty()) return;
  const uint32_t bytes = uint32_t(p.samples.size() * kBytesPerSample);
  if (SDL_QueueAudio(p.audio, p.samples.data(), bytes) == 0) p.queued_audio_bytes += bytes;
}

// After a seek the source's sound starts anew at its current frame.
void RestartSound(Player& p) {
  if (p.audio) SDL_ClearQueuedAudio(p.audio);
  p.queue_time = p.source->frame_time();
  p.queued_audio_bytes = 0;
  p.starved_counter = 0;
}

double SoundQueuedSeconds(const Player& p) {
  return p.audio ? double(SDL_GetQueuedAudioSize(p.audio)) / p.audio_bytes_per_second : 0.0;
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
  std::string title = PlayTitle(p.shown.number, p.shown.cue, p.shown.cue_text);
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
    p.notes("zamopreview: no sound device (" + reason + "); playing without sound\n");
    return;
  }
  p.audio_bytes_per_second = uint32_t(format.sample_rate) * uint32_t(format.channels) * kBytesPerSample;
}

// Without a display SDL falls back on a video driver that draws into memory
// alone, and the window would play unseen until killed: taken only when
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

PlayStatus Fail(Player& p, const std::string& what, std::string& error) {
  error = what;
  ClosePlayer(p);
  return kPlayFailed;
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

std::string PlayTitle(int64_t frame_number, uint32_t cue_number, const std::string& cue_text) {
  std::string title = "zamopreview \xE2\x80\x94 frame " + std::to_string(frame_number) + " \xE2\x80\x94 ";
  if (cue_number == 0) return title + "no cue";
  title += "cue " + std::to_string(cue_number) + ":";
  if (!cue_text.empty()) title += " ";
  for (char c : cue_text) title += (unsigned char)c < 0x20 || c == 0x7F ? ' ' : c;
  return title;
}

std::string CueTextToUtf8(const std::string& text, const CodePage* page) {
  if (!page) {
    bool utf8 = true;
    for (size_t at = 0; at < text.size() && utf8;) {
      char32_t c;
      const size_t length = DecodeUtf8At(text, at, &c);
      utf8 = length != 0;
      at += length;
    }
    if (utf8) return text;
    page = FindCodePage("iso-8859-1");
  }
  std::string out;
  for (unsigned char byte : text) {
    const uint16_t c = page->to_unicode[byte];
    AppendUtf8(out, c == kNoCharacter ? U'\uFFFD' : char32_t(c));
  }
  return out;
}

PlayStatus RunPlayLoop(PlaySource& source, const PlayOptions& options, const Sink& notes, std::string& error) {
  Player p{};
  p.source = &source;
  p.notes = notes;
  if (source.rate_numerator <= 0 || source.rate_denominator <= 0) {
    error = "the movie has no frame rate to play it at";
    return kPlayFailed;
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
  FileWatch watch{source.subtitle_path, false, std::string(), SDL_GetTicks() + kWatchIntervalMs};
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
  return kPlayEnded;
}

PlaySource PlaySourceOf(PreviewPipeline* pipeline, const std::string& subtitles, const CodePage* page) {
  const PipelineGeometry g = PipelineGeometryOf(pipeline);
  PlaySource s;
  s.rate_numerator = g.rate_numerator;
  s.rate_denominator = g.rate_denominator;
  s.first_frame = 1;
  s.audio = {int32_t(PipelineAudioRate(pipeline)), int32_t(PipelineAudioChannels(pipeline))};
  s.next = [pipeline] { return NextFrame(pipeline); };
  s.seek = [pipeline](int64_t frame) { return SeekPipeline(pipeline, frame); };
  s.picture = [pipeline] {
    const PipelineGeometry now = PipelineGeometryOf(pipeline);
    return PlayPicture{PipelineBuffer(pipeline), now.width, now.height, now.pitch, now.bits};
  };
  s.frame_number = [pipeline] { return PipelineFrame(pipeline); };
  s.frame_time = [pipeline] { return PipelineFrameTime(pipeline); };
  s.last_frame = [pipeline] { return PipelineFrameCount(pipeline); };
  s.cue_number = [pipeline] { return PipelineCue(pipeline); };
  s.cue_text = [pipeline, page] { return CueTextToUtf8(PipelineCueText(pipeline), page); };
  s.subtitle_path = subtitles;
  s.reload = [pipeline](std::string& error) { return ReloadPipelineCues(pipeline, error); };
  if (s.audio.sample_rate > 0 && s.audio.channels > 0) {
    const size_t channels = size_t(s.audio.channels);
    s.take_audio = [pipeline, channels](std::vector<int16_t>& samples) {
      const size_t kPieceFrames = 4096;  // sample frames moved at a time
      for (;;) {
        const size_t had = samples.size();
        samples.resize(had + kPieceFrames * channels);
        const size_t moved = TakeAudio(pipeline, samples.data() + had, kPieceFrames);
        samples.resize(had + moved * channels);
        if (moved < kPieceFrames) return;
      }
    };
  }
  return s;
}

int PlayPreview(const PipelineOptions& options, std::string& error) {
  PipelineOptions playing = options;
  playing.audio = true;
  PreviewPipeline* pipeline = OpenPipeline(playing, error);
  if (!pipeline) return kPlayFailed;
  // As without a sound device: the window plays, silent, and says so once.
  const bool silent = !PipelineAudioFault(pipeline).empty();
  if (silent)
    fputs((options.movie + ": warning: " + PipelineAudioFault(pipeline) + "; playing without sound\n").c_str(), stderr);
  if (!NextFrame(pipeline)) {
    error = PipelineError(pipeline).empty() ? options.movie + ": no frame to show" : PipelineError(pipeline);
    ClosePipeline(pipeline);
    return kPlayFailed;
  }
  // The cues are written in the font's page: --codepage, else the page the font records.
  const CodePage* page = options.code_page;
  std::string font, unread;
  if (!page && ReadWholeFile(options.font.empty() ? "subfont.ttf" : options.font, font, unread))
    page = RecordedCodePageOfFont(font);
  PlaySource source =
      PlaySourceOf(pipeline, options.subtitles.empty() ? OwnSubtitlePath(options.movie) : options.subtitles, page);
  // What the window says while it plays is said at once, not when it closes.
  const PlayStatus status = RunPlayLoop(
      source, PlayOptions(), [](const std::string& lines) { fputs(lines.c_str(), stderr); }, error);
  ClosePipeline(pipeline);
  if (status == kPlayEnded && silent) return kExitFindings;
  return status;
}

}  // namespace zamo::zamopreview
