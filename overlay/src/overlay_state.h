// The overlay's state: what the front (overlay.h) keeps opaque.
//
// Every field is zero or none in a state that was just made. The exports work
// on the library's one process-wide record; the stages take the state they
// work on as an argument, so a test can set one up and call a single stage.
//
// Glossary
//   destination  the software's frame buffer of the current copy call
//   band         the strip of the destination from row trunc(0.9 x height)
//                down, into which the subtitle lines are drawn
//   line height  font pixel size + line gap rows
//   M            characters per line: the most characters one line holds
#pragma once

#include <ft2build.h>
#include <stddef.h>
#include <stdint.h>

#include <type_traits>
#include FT_FREETYPE_H

#include "overlay/overlay.h"

namespace zamo::overlay {

static_assert(std::is_same<FT_Error, int>::value, "the face opener returns an FT_Error as an int");

// The font file and the FreeType objects made from it. Each pointer is null
// while it doesn't exist, so nothing is ever released twice.
struct FontContext {
  char font_path[kFontPathBytes];  // empty when no path fits
  // Opens the face of the file at the path, as FT_New_Face does, which it is
  // when null (the library's own). A tool whose paths are UTF-8 gives its
  // own: FreeType's open takes the Windows ANSI code page's names.
  OverlayFaceOpener open_face;
  void* open_face_context;  // given back to open_face
  FT_Library library;
  FT_Face face;
  FT_GlyphSlot slot;
};

// Three zero-terminated lines. Each buffer holds `buffer_bytes` bytes, always
// at least the current characters per line + 1.
struct LineSet {
  char* lines[kLineCount];
  uint32_t buffer_bytes;
};

// The destination pixels that the glyph bitmaps of the cue that started last
// were handed to a writer for, clipped to the layout's width and height:
// columns first_column to end_column - 1, rows first_row to end_row - 1
// (destination rows). Empty when end_row is 0. A glyph's ink may reach above
// the band (an accented capital on line 0) or below the rows of the band
// extent (descenders of the last line); the box is what clearing the band
// extent alone would leave behind.
struct GlyphBox {
  uint32_t first_column, end_column;  // pixels
  uint32_t first_row, end_row;        // destination rows
};

struct OverlayState {
  FontContext font;
  CueTable* cues;       // null: no subtitles for this movie
  uint32_t active_cue;  // index into cues->entries; 0 = none
  OverlayLayout layout;
  LineSet* lines;  // null until a layout makes it
  GlyphBox glyph_box;
};

}  // namespace zamo::overlay
