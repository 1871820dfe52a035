// The movie lifecycle's own parts beside the front's calls (overlay.h): the
// font path and the subtitle path.
#pragma once

#include <stdint.h>

#include "overlay.h"

enum { kSubtitlePathBytes = 1024 };

// Fixes the font path: current directory, separator, "subfont.ttf". Leaves it
// empty when that doesn't fit in 511 characters.
void BuildFontPath(FontContext& font);

// The movie path's first 1023 characters with the last one replaced by 's'.
void MakeSubtitlePath(const char* movie_path, char out[kSubtitlePathBytes]);
