// The pages of --sheet FILE: the names they are written under, which every
// part that checks or writes the run's outputs takes from here.
#pragma once

#include <stdint.h>

#include <string>

#include "geometry.h"

namespace zamo::zamopreview {

// Tiles on one page at most: a page is encoded and written as it fills, so
// the sheet of a long subtitle file takes the memory of one page.
const uint32_t kSheetPageTiles = 100;
// A tile shows the buffer's bottom rows at full size, so a large buffer's
// page holds fewer tiles: about this many pixels at most, with one tile at
// least (a 640x480 buffer's page holds 100, a 1280x720 one's 46).
const uint64_t kSheetPagePixels = 16000000;

// The tiles one page holds for a buffer of `geometry`: kSheetPageTiles, or
// fewer as kSheetPagePixels bounds it.
uint32_t SheetPageTiles(const PreviewGeometry& geometry);

// The file of page `page` (1 on) of the sheet `sheet`: page 1 is `sheet`
// itself, page n `sheet` with "-n" before its extension (sheet.png,
// sheet-2.png, ...; a name without an extension gets "-n" at its end).
std::string SheetPagePath(const std::string& sheet, uint32_t page);

}  // namespace zamo::zamopreview
