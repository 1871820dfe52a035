// The movie lifecycle's own parts beside the front's calls (overlay.h): the
// font path. The subtitle path (MakeSubtitlePath) is the front's.
#pragma once

#include <stdint.h>

#include "overlay_state.h"

namespace zamo::overlay {

// Fixes the font path: current directory, separator, "subfont.ttf". Leaves it
// empty when that doesn't fit in 511 characters.
void BuildFontPath(FontContext& font);

// No cue is active and the lines are empty; nothing is written into any
// destination. For a cue table that is replaced or handed over between copy
// calls, when the last destination may be gone.
void ForgetActiveCue(OverlayState& s);

}  // namespace zamo::overlay
