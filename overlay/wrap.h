// Line wrapping: a cue's text broken at spaces into at most three lines.
#pragma once

#include <stdint.h>

#include "overlay_state.h"

// Wraps `text` into the three buffers of `lines`, each of at least
// chars_per_line + 1 bytes, which are zero-filled first. Returns the number of
// non-empty lines, 0 to 3; they come first, each at most chars_per_line
// characters and terminated.
uint8_t WrapText(const char* text, uint8_t chars_per_line, char* const lines[kLineCount]);

// Wraps the active cue of s into s.lines. Returns 0 and touches nothing when
// there is no cue table, no active cue or no line set.
uint8_t WrapCueText(OverlayState& s);
