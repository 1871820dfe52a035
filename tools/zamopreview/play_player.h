// The --play window's player: what the loop (play.cpp) and its sound and
// clock (play_sound.cpp) share, private to them.
#pragma once

#include <SDL.h>
#include <stddef.h>
#include <stdint.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "play.h"

namespace zamo::zamopreview {

const uint32_t kBytesPerSample = 2;  // signed 16-bit
// The device takes the sound in pieces of at most this many seconds (as a
// power of two of samples per channel): the clock that times the pictures
// moves in such steps.
const double kAudioPieceSeconds = 0.025;  // s
const uint16_t kMostAudioPieceSamples = 4096;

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
  std::function<void(const std::string& lines)> notes;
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

// The clock the pictures follow: the sound played, else the wall clock.
double ClockSeconds(Player& p);
void RestartWallClock(Player& p);
// Queues the sound the source decoded since the last call.
void TakeSound(Player& p);
// After a seek the source's sound starts anew at its current frame.
void RestartSound(Player& p);
double SoundQueuedSeconds(const Player& p);
// Opens the sound device for the source's sound, or says once that it plays without.
void OpenSound(Player& p);

}  // namespace zamo::zamopreview
