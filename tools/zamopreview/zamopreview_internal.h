// What zamopreview's parts share: the geometry made from the options, the
// option texts, the command line, the window's entry, and the sheet's drawing.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "geometry.h"
#include "preview_pipeline.h"

namespace zamo::zamopreview {

// --- the geometry (geometry.cpp)

// The buffer's size and the movie's place in it from the options, for a
// movie of `movie_width` x `movie_height`. False with `error` naming the
// option when the buffer can't be had or the place lies outside it.
bool MakeGeometry(const PipelineOptions& options, uint32_t movie_width, uint32_t movie_height,
                  PreviewGeometry& geometry, std::string& error);

// --- option texts (options.cpp)

// "WxH", "X,Y" and "30,45,100-110": false when the text is not one.
bool ParseSize(const std::string& text, uint32_t& width, uint32_t& height);
bool ParsePosition(const std::string& text, int32_t& x, int32_t& y);
struct FrameRange {
  int64_t first, last;  // inclusive, from 1
};
bool ParseFrameList(const std::string& text, std::vector<FrameRange>& ranges);
// Whether `frame` is in `ranges`; every frame is in an empty list.
bool InFrameList(const std::vector<FrameRange>& ranges, int64_t frame);
// "4, 7-9, 12" of the numbers, ascending.
std::string NumberList(const std::vector<uint32_t>& numbers);

// --- the command line (zamopreview_cli.cpp) and the preview it makes (preview.cpp)

struct CommandLine {
  bool info = false;
  PipelineOptions pipeline = DefaultPipelineOptions();
  std::string output, stills, sheet;
  bool play = false;
  std::vector<FrameRange> frames;
  std::string frames_text;  // --frames as given
  // The page the font records (null: none, or no font read) and the one
  // --codepage names (null: not given); the pipeline's page is the second,
  // else the first (ResolveCodePage).
  const CodePage* font_page = nullptr;
  const CodePage* given_page = nullptr;
  std::string probe;                              // --probe: the probe's record; empty: none
  bool buffer_given = false, bits_given = false;  // --buffer and --bits, which win over --probe's
};

// The font's page read and made the default of --codepage.
void ResolveCodePage(CommandLine& line);

// --probe (probe_geometry.cpp): the buffer, the position and the bits of the
// movie as the record says the software copied it, each unless its option
// was given, and the warnings of what the software did (the cues it never
// had a copy call for) appended to `err`. Returns the exit status so far:
// kExitFailed with one line in `err` when the record can't be read.
int TakeProbeGeometry(CommandLine& line, const FileIo& io, std::string& err);

// "zamopreview: `line`" and a newline appended to `err`; false.
bool Refuse(std::string& err, const std::string& line);

// The preview the command line asks for: its facts made once (the movie
// read, the geometry, the cues read or converted, their warnings said),
// then the window and the outputs made from them. Returns the exit status.
int Preview(CommandLine& line, std::string& err);

// --- the window and the sheet's drawing

// --play (play_preview.cpp): plays the movie in a window on a pipeline
// opened with `options` (and the run's facts) until the viewer closes it. Returns the exit status: 1 when it
// played without the movie's audio, which couldn't be decoded (a warning
// on standard error said so), 2 with a one-line reason in `error`.
int PlayPreview(const PipelineOptions& options, std::string& error);

// That the outputs -o `output`, --sheet `sheet` (with every page it may
// have: `sheet` itself, then "<stem>-2<extension>" on) and the stills of
// --stills `stills` name files of their own, and that no still is one of
// `inputs`, compared as CheckOutputTarget compares an output with its
// inputs, whether the files exist yet or not (output_names.cpp). Empty
// names are outputs not made. False with one line naming both in `error`.
bool CheckOutputNames(const std::string& output, const std::string& sheet, const std::string& stills,
                      const std::vector<std::string>& inputs, std::string& error);

// --sheet's drawing (sheet_drawing.cpp). A tile shows one cue on its first
// shown frame: a small picture of the whole buffer with the label beside it,
// and under them the strip of the buffer's bottom rows where the overlay
// draws, at full size, every pixel as the software shows it.
struct SheetTile {
  uint32_t cue;                    // 1 to count
  uint32_t line;                   // the cue's line in the subtitle file; 0 when not known
  int32_t start_frame, end_frame;  // as the file has them, end exclusive
  // The first and the last frame the overlay drew it on, as subcheck names
  // a cue's frames; 0: never shown.
  int64_t first_shown, last_shown;
  bool hidden_by_movie;            // the movie paints over the rows of its lines
  std::vector<uint8_t> thumbnail;  // 8-bit RGB (MakeThumbnail); empty when never shown
  std::vector<uint8_t> strip;      // 8-bit RGB (MakeSheetStrip); empty when never shown
};
// The buffer's first row that a tile's strip shows: the overlay's band and,
// above it, the rows the top of an accented capital on its first line may
// reach.
uint32_t SheetStripTop(const PreviewGeometry& geometry);
// A thumbnail of the buffer, for a tile: a quarter of its width and height.
std::vector<uint8_t> MakeThumbnail(const PreviewGeometry& geometry, const uint8_t* buffer);
// The buffer's rows from SheetStripTop on, whole, as 8-bit RGB.
std::vector<uint8_t> MakeSheetStrip(const PreviewGeometry& geometry, const uint8_t* buffer);
// A tile's label, a line each: the cue and its line; whether it is shown,
// hidden by the movie or never shown; the frames it is drawn on (for one
// never shown, the frame the file starts it on) and their time at `fps`
// frames a second (left out when `fps` is not above 0). Upper case: what the
// sheet's own font draws.
std::vector<std::string> SheetLabel(const SheetTile& tile, double fps);
// Where a page of `tiles` tiles puts each: the thumbnail's top left corner
// at x, y, the label's at label_x, y, the strip's at x, strip_y. Every tile
// of a geometry has one size, whatever its label says.
struct SheetTilePlace {
  uint32_t x, y, label_x, strip_y;
};
struct SheetPageLayout {
  uint32_t width, height;  // pixels of the page
  std::vector<SheetTilePlace> tiles;
};
SheetPageLayout LayOutSheetPage(const PreviewGeometry& geometry, size_t tiles);
// The page of `tiles` as 8-bit RGB, laid out by LayOutSheetPage.
std::vector<uint8_t> DrawSheet(const PreviewGeometry& geometry, const std::vector<SheetTile>& tiles, double fps,
                               uint32_t& width, uint32_t& height);

}  // namespace zamo::zamopreview
