// The pixel writers: a rendered glyph's 8-bit coverage into the band as grey.
#pragma once

#include "overlay_state.h"

namespace zamo::overlay {

// Each writes only pixels inside the layout's width and height and inside the
// current copy call's destination; coverage 0 leaves a pixel as it was. A
// bitmap that isn't 8-bit grey coverage is not written.
void WritePixels32(const OverlayLayout& layout, const FT_Bitmap& bitmap, int32_t column, int32_t band_row);
void WritePixels16(const OverlayLayout& layout, const FT_Bitmap& bitmap, int32_t column, int32_t band_row);
void WritePixelsNone(const OverlayLayout& layout, const FT_Bitmap& bitmap, int32_t column, int32_t band_row);

}  // namespace zamo::overlay
