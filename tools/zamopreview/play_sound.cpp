// The --play window's sound and clock: SDL's audio queue fed from the
// source, and the time the pictures are shown by.
#include <string.h>

#include "play_player.h"

namespace zamo::zamopreview {

namespace {

double CounterSeconds(uint64_t from, uint64_t to) { return double(to - from) / double(SDL_GetPerformanceFrequency()); }

}  // namespace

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

}  // namespace zamo::zamopreview
