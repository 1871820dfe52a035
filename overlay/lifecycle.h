// The movie lifecycle: what open, copy and close do around their call of the
// video library, and the cue schedule of the frame hook.
#pragma once

#include <stdint.h>

#include "overlay_state.h"
#include "video_library.h"

enum { kSubtitlePathBytes = 1024 };

// Fixes the font path: current directory, separator, "subfont.ttf". Leaves it
// empty when that doesn't fit in 511 characters.
void BuildFontPath(FontContext& font);

// The movie path's first 1023 characters with the last one replaced by 's'.
void MakeSubtitlePath(const char* movie_path, char out[kSubtitlePathBytes]);

// After the video library's open: drops the line set and the old cue table,
// loads the subtitle file beside `movie_path` (null reads as empty), opens the font.
void OverlayOpen(OverlayState& s, const char* movie_path);

// Before the video library's copy: layout check, band pointer, cue schedule, draw.
void OverlayCopy(OverlayState& s, MovieHandle handle, uint8_t* destination,
                 uint32_t pitch, uint32_t height);

// Brings the active cue up to date for the handle's current frame.
void UpdateActiveCue(OverlayState& s, MovieHandle handle);

// The second half of UpdateActiveCue, for a caller that has found the cue
// that starts on the frame by itself: makes cue `index` (0: none) the active
// one, wraps it into the line set and clears what the previous cue drew.
// Needs a cue table when `index` isn't 0.
void ActivateCue(OverlayState& s, uint32_t index);

// Before the video library's close: releases the cue table, the layout marks,
// the line set and the FreeType objects. Writes nothing into any destination.
void OverlayClose(OverlayState& s);
