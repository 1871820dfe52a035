// The overlay's front: the lifecycle of one OverlayState, which the caller
// owns, and the read-only view of it that the tools need.
//
// The exports drive the library's one process-wide record through these
// calls. A tool, a test or a benchmark makes a state of its own
// (`OverlayState s = {};`) and calls the same ones, so what it sees is what
// the DLL does. Nothing here keeps a pointer to the caller's memory beyond
// the call that was given it.
#pragma once

#include <stdint.h>

#include "overlay_state.h"
#include "video_library.h"

// --- Lifecycle ----------------------------------------------------------

// Call once per state, on an all-zero one, before its first open, as the
// library does when it is loaded into a process: fixes the font path as the
// platform's current directory, a separator and "subfont.ttf". The path is
// left empty (no font is ever opened) when the directory can't be had or the
// whole path doesn't fit in 511 characters. Opens and allocates nothing.
void OverlayAttach(OverlayState& s);

// Call after the video library's open, whatever it returned. `movie_path`
// may be null or empty (no subtitles). Forgets the layout (the next copy lays
// out anew) and drops the line set, replaces the cue table by the one of the subtitle file beside
// the movie (its path with the last character replaced by 's'), and opens
// the font at the font path. A second open without a close is allowed: it
// releases what the first one holds. Afterwards the state holds the cue
// table (null when there is no readable file) and the font (a null face when
// it can't be opened) until OverlayClose.
void OverlayOpen(OverlayState& s, const char* movie_path);

// Call before the video library's copy. `destination` null: nothing happens.
// Otherwise it must hold pitch x height writable bytes for this call; the
// first copy after an open lays out and blanks it, and each copy then brings
// the active cue up to date and draws its lines into the band. Nothing
// outside the destination is written, and nothing written later goes through
// this call's destination. `handle` null: the schedule stays where it is;
// otherwise its fifth word must be the current frame number.
void OverlayCopy(OverlayState& s, MovieHandle handle, uint8_t* destination, uint32_t pitch, uint32_t height);

// The cue schedule of OverlayCopy on its own, for a caller that simulates
// frames without destinations: brings the active cue up to date for the
// handle's current frame and wraps a cue that starts. Needs the layout of an
// earlier copy call to wrap anything; the erase of the previous cue's band
// stays inside that call's destination, which must still be valid.
void UpdateActiveCue(OverlayState& s, MovieHandle handle);

// The second half of UpdateActiveCue, for a caller that finds the cue that
// starts on a frame by itself (a tool that looks whole tables up at once):
// makes cue `index` (0: none) the active one, wraps it into the line set and
// erases what the previously started cue drew, as UpdateActiveCue does once
// the active cue has ended. Needs the cue table when `index` isn't 0.
void ActivateCue(OverlayState& s, uint32_t index);

// Call before the video library's close. Releases the cue table, the line
// set and the font, and forgets the layout and the destination: nothing is
// written into any destination afterwards. Allowed on a state that was
// never opened, and twice.
void OverlayClose(OverlayState& s);

// --- The view -----------------------------------------------------------

// What the state shows, as of the last call on it. The pointers point into
// the state and stay valid until the next lifecycle call on it.
struct OverlayView {
  uint32_t active_cue;               // index 1 to count into the cue table, 0: none
  const Cue* cue;                    // the active cue, null when none
  const char* lines[kLineCount];     // the wrapped lines, non-empty ones first; null after them
  uint32_t line_count;               // 0 to 3
  const OverlayLayout* layout;       // never null; all zero before the first copy after an open
};
OverlayView ViewOverlay(const OverlayState& s);

// The width in pixels that the drawing centres for `line` at the layout's
// font pixel size: the whole-pixel advances of its first chars_per_line
// characters, each that the font renders. 0 without a face. Loads glyphs
// into the face's slot, so call it between copy calls, not during one.
int32_t MeasureLine(const OverlayState& s, const char* line);
