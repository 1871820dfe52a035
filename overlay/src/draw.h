// Glyph drawing: the lines of the line set, centred on the display width and
// stacked down from the top of the band.
#pragma once

#include "overlay_state.h"

namespace zamo::overlay {

// Draws s.lines into the band of the current destination through the
// layout's writer, each line centred on the display width by its
// MeasureLine (overlay.h). Needs the band pointer of this copy call; draws nothing
// without a face, a line set, a writer, or when line 0 is empty.
void DrawLines(OverlayState& s);

}  // namespace zamo::overlay
