// The overlay's state and the types of its stages.
//
// Every field is zero or none in a state that was just made. The exports work
// on the library's one process-wide record; the stages take the state they
// work on as an argument, so a test or a tool can set one up and call a
// single stage.
//
// Glossary
//   destination  the software's frame buffer of the current copy call
//   band         the strip of the destination from row trunc(0.9 x height)
//                down, into which the subtitle lines are drawn
//   line height  font pixel size + line gap rows
//   M            characters per line: the most characters one line holds
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <ft2build.h>
#include FT_FREETYPE_H

enum { kFontPathBytes = 512 };
enum { kLineCount = 3 };

// The font file and the FreeType objects made from it. Each pointer is null
// while it doesn't exist, so nothing is ever released twice.
struct FontContext {
  char font_path[kFontPathBytes];  // empty when no path fits
  // Opens the face of the file at the path, as FT_New_Face does, which it is
  // when null (the library's own). A tool whose paths are UTF-8 gives its
  // own: FreeType's open takes the Windows ANSI code page's names.
  FT_Error (*open_face)(FT_Library library, const char* path, FT_Face* face);
  FT_Library library;
  FT_Face face;
  FT_GlyphSlot slot;
};

// One subtitle entry. Entry 0 of a table is the all-zero sentinel.
struct Cue {
  int32_t start_frame;
  int32_t end_frame;  // exclusive; compared as unsigned with frame numbers
  char* text;         // owned; null only in the sentinel
};

// One loaded subtitle file: the cues at entries 1 to count, in file order.
struct CueTable {
  Cue* entries;    // owned, one allocation
  uint32_t count;
};

struct OverlayLayout;

// Writes a rendered glyph's coverage into the band as grey pixels. `column`
// is the destination column of the bitmap's left edge, `band_row` the row of
// its top edge counted from the band's first row (negative above the band).
typedef void (*PixelWriter)(const OverlayLayout& layout, const FT_Bitmap& bitmap,
                            int32_t column, int32_t band_row);

struct OverlayLayout {
  // The layout fits the destination it was made for: a width, a height and a
  // depth were found and the line set exists. Until then every copy lays out.
  bool ready;
  uint16_t width;            // pixels per destination row
  uint16_t height;           // destination rows, low 16 bits of the argument
  uint8_t bits_per_pixel;    // 32, 24 or 16; 0 when no width was found
  uint32_t bytes_per_pixel;
  uint16_t display_width;    // pixels; never reset, carries over between movies
  uint8_t font_pixel_size;   // pixels
  uint8_t line_gap;          // rows
  uint8_t chars_per_line;
  uint32_t band_offset;      // bytes from the destination's start to the band
  uint32_t band_extent;      // bytes cleared from the band pointer at the next cue start
  uint8_t* band_pointer;     // destination + band offset; valid during one copy call
  PixelWriter writer;
  // The current copy call's destination, pitch x height bytes. Every write of
  // a copy call is kept inside it, whatever geometry the layout was made for.
  uint8_t* destination;
  uint64_t destination_bytes;
};

// Three zero-terminated lines. Each buffer holds `buffer_bytes` bytes, always
// at least the current characters per line + 1.
struct LineSet {
  char* lines[kLineCount];
  uint32_t buffer_bytes;
};

struct OverlayState {
  FontContext font;
  CueTable* cues;        // null: no subtitles for this movie
  uint32_t active_cue;   // index into cues->entries; 0 = none
  OverlayLayout layout;
  LineSet* lines;        // null until a layout makes it
};
