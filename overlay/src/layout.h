// The overlay layout: destination geometry, font size and the band, derived
// from the pitch and height of the first copy call after an open. Its
// factors are the front's limits (overlay.h), and so is DisplayWidthForHeight.
#pragma once

#include <stdint.h>

#include "overlay_state.h"

namespace zamo::overlay {

// Computes every field of s.layout for this destination, blanks it, sets the
// face's pixel size (when a face exists) and makes or grows s.lines. The
// destination must hold pitch x height bytes (it may be null: nothing is
// written then). Leaves the band pointer null. The layout is ready when it
// found a width, a height and a depth and the line set was made.
void ComputeLayout(OverlayState& s, uint8_t* destination, uint32_t pitch, uint32_t height);

// The width search: the pixels per row that the pitch gives with 4, 3 or 2
// bytes per pixel, whichever lies closest to the display width (a tie to the
// larger pixel); 0 when none divides the pitch or the winner's low 16 bits
// are 0.
uint16_t WidthForPitch(uint32_t pitch, uint16_t display_width);

// Releases the line set and forgets the layout: not ready, no geometry, no
// writer, no band pointer and no destination, so that nothing is written
// until a copy lays out anew. Keeps the display width, which carries over
// between movies. Open and close both reset through it.
void ResetLayout(OverlayState& s);

// Releases the three line buffers and the line set; the set is none afterwards.
void ReleaseLineSet(OverlayState& s);

// The layout's numbers in integer arithmetic. Each equals its double-precision
// definition (height x 0.0225f, size x 0.2222222222222222, height x 0.9,
// display width / (size x 0.75), truncated) for every input, so the result
// never depends on the FPU of the process the library runs in.
uint8_t FontPixelSizeForHeight(uint16_t height);
uint8_t LineGapForSize(uint8_t font_pixel_size);
uint32_t BandFirstRow(uint16_t height);
uint8_t CharsPerLine(uint16_t display_width, uint8_t font_pixel_size);

}  // namespace zamo::overlay
