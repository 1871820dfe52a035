// Line wrapping: a cue's text broken at spaces into at most three lines.
// WrapText itself is the front's (overlay.h).
#pragma once

#include <stdint.h>

#include "overlay_state.h"

namespace zamo::overlay {

// Wraps the active cue of s into s.lines. Returns 0 and touches nothing when
// there is no cue table, no active cue or no line set.
uint8_t WrapCueText(OverlayState& s);

}  // namespace zamo::overlay
