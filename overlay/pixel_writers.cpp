// (being written)
#include "pixel_writers.h"
void WritePixels32(const OverlayLayout&, const FT_Bitmap&, int32_t, int32_t) {}
void WritePixels16(const OverlayLayout&, const FT_Bitmap&, int32_t, int32_t) {}
// ComputeLayout picks this for any depth but 16 or 32, keeping `layout.writer` non-null.
void WritePixelsNone(const OverlayLayout&, const FT_Bitmap&, int32_t, int32_t) {}
