// zamopreview --play: a window (SDL2) that plays the preview's buffer at the
// movie's frame rate, with the movie's sound, and the keys an author needs
// while editing a subtitle file beside it.
//
// The window plays a PlaySource: the frames, their numbers and cues, the
// subtitle file and the sound, as the preview's frame pipeline gives them.
// RunPlayLoop is the whole player and takes its events from SDL's queue, so
// a test drives it in-process by pushing key events (SDL_PushEvent) from the
// observer it hands in, which sees each frame as it is drawn, before it is
// presented, with the renderer still holding it.
//
// Keys: space pauses and resumes; right steps one frame on, left one back
// (the exact frame before, by a seek); page up and page down seek 10 s on and
// back; r reloads the subtitle file, which also reloads by itself when the
// file changes; q, or closing the window, quits. Stepping and seeking keep
// the player paused if it was; at the movie's end it holds the last frame.
//
// PlayPreview (zamopreview_internal.h), the tool's --play, opens the frame
// pipeline on the run's facts and plays it through PlaySourceOf.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "preview_pipeline.h"
#include "tools/common/text/code_pages.h"

struct SDL_Renderer;

namespace zamo::zamopreview {

// A frame as the software would receive it: rows of `pitch` bytes, 32 bits
// per pixel as bgr0 (blue in the first byte) or 16 as RGB565 (a
// little-endian 16-bit word each).
struct PlayPicture {
  const uint8_t* pixels;
  uint32_t width, height;   // pixels, rows
  uint32_t pitch;           // bytes per row
  uint32_t bits_per_pixel;  // 32 or 16
};

// The sound the source decodes along with its frames: interleaved signed
// 16-bit samples. `sample_rate` 0: the movie has none.
struct PlayAudioFormat {
  int32_t sample_rate;  // samples per second per channel
  int32_t channels;
};

// What the window plays. It stands on a frame when the loop starts. Every
// function is called from the loop's thread only, and `reload` and
// `take_audio` may be empty where the source lacks them.
struct PlaySource {
  // The movie's frame rate, frames per second = numerator / denominator.
  int32_t rate_numerator, rate_denominator;
  int64_t first_frame;  // the number of the movie's first frame
  PlayAudioFormat audio;
  // Moves to the next frame; false at the end, the current frame kept.
  std::function<bool()> next;
  // Moves to exactly frame `frame`. False when there is no such frame, and
  // the source may then stand anywhere: the loop seeks back.
  std::function<bool(int64_t frame)> seek;
  // The current frame, valid until the next call on the source.
  std::function<PlayPicture()> picture;
  std::function<int64_t()> frame_number;
  // The current frame's time in seconds from the movie's start.
  std::function<double()> frame_time;
  // The number of the movie's last frame, 0 when not known; may be empty.
  // Asked only when a seek goes on: it may take a pass over the movie.
  std::function<int64_t()> last_frame;
  // The active cue's number (0: none) and its text in UTF-8.
  std::function<uint32_t()> cue_number;
  std::function<std::string()> cue_text;
  // The subtitle file the source reads, whose changes reload it; empty: none.
  std::string subtitle_path;
  // What the subtitle file is watched through; null: the platform's.
  const FileIo* files = nullptr;
  // Reads the subtitle file again and draws the current frame with it; false
  // with a message (one line, no newline) when the file can't be read.
  std::function<bool(std::string& error)> reload;
  // Appends the sound decoded and not yet taken to `samples`. The first
  // sample after the start or a seek is that of the current frame's time;
  // the rest follow on without a gap.
  std::function<void(std::vector<int16_t>& samples)> take_audio;
};

// The pipeline as a PlaySource, standing on its current frame. `subtitles`
// is the file to watch, `page` the page of its cue texts (null: shown as
// they are when they are UTF-8, else as ISO-8859-1). The pipeline must
// outlive the source.
PlaySource PlaySourceOf(PreviewPipeline* pipeline, const std::string& subtitles, const CodePage* page);

// What the loop hands its observer: the frame just drawn, which the renderer
// holds until it is presented (SDL_RenderReadPixels reads it). `picture` is
// the source's picture as it was when decoded; while paused the loop decodes
// nothing ahead, so it is then also what the source holds.
struct PlayShown {
  SDL_Renderer* renderer;
  PlayPicture picture;
  int64_t frame_number;
  uint32_t cue_number;
  bool paused;
  const char* title;  // the window's title, UTF-8
};

struct PlayOptions {
  bool start_paused = false;
  // Called after each frame is drawn, before it is presented; may push
  // events. Empty in the program.
  std::function<void(const PlayShown& shown)> observe;
};

// Opens the window at the source's frame size and plays until quit. SDL's
// video subsystem is initialised and quit here; SDL's audio too when the
// source has sound. What it says while it plays goes to `notes`, one line
// each with a newline: a subtitle file that can't be reloaded, and once
// that the movie plays without sound when no sound device opens. A failure
// (no display, no window, or a source without a picture) is false with one
// line, without a newline, in `error`; true when the viewer quit (by q or
// by closing the window).
bool RunPlayLoop(PlaySource& source, const PlayOptions& options,
                 const std::function<void(const std::string& lines)>& notes, std::string& error);

// Text in `page` (null: UTF-8 kept, anything else read as ISO-8859-1) as UTF-8.
std::string CueTextToUtf8(const std::string& text, const CodePage* page);

// The window's title for a frame, `seconds` after the first frame's start
// at the movie's rate, and its cue:
// "zamopreview — frame 123 (0:00:05.088) — cue 4: Where are you going?", or
// "... — no cue". Line breaks and other control characters of the text
// become spaces.
std::string PlayTitle(int64_t frame_number, double seconds, uint32_t cue_number, const std::string& cue_text);

}  // namespace zamo::zamopreview
