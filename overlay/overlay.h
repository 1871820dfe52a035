// The overlay's front, and the only header of the overlay that a tool or a
// benchmark includes: the limits, the plain records the front hands out, the
// lifecycle of one OverlayState, which the caller owns but cannot see inside,
// the read-only view of it, and the stages the tools run on their own.
//
// The exports drive the library's one process-wide record through these
// calls. A tool or a benchmark makes a state of its own (OverlayCreate) and
// calls the same ones, so what it sees is what the DLL does. Nothing here
// keeps a pointer to the caller's memory beyond the call that was given it.
// The inside (overlay/src/) is for the overlay and its tests alone.
#pragma once

#include <stddef.h>
#include <stdint.h>

// FreeType's records, by the names its headers give them (FT_Bitmap,
// FT_Face and FT_Library are these), so that including the front needs no
// FreeType header: a program that never draws (the stand-in video library,
// a test's stand-in software) includes it for the video library's interface.
struct FT_Bitmap_;
struct FT_FaceRec_;
struct FT_LibraryRec_;

// 32-bit words from the start of the movie's record to the frame number.
enum { kMovieFrameWordIndex = 4 };
// Functions of the video library's interface, each exported by the DLL.
enum { kVideoFunctionCount = 41 };

// --- The video library's interface --------------------------------------
//
// Every one of its 41 functions is a standard-call function of 32-bit argument
// words with a 32-bit result. They are listed exactly once, below, as
// (name, argument words); the DLL's declarations and forwarders, its export
// list (.def), the export-table test, the stand-in video library and the
// tools' checks of a DLL are all generated from these two lists. Keep each
// entry on a line of its own in the form `X(Name, words)`: the build reads
// them with a regular expression.
//
// Glossary
//   word         one argument or result: 32 bits on the shipping platform
//                (pointer-sized on the host build, so a test can pass pointers)
//   intercepted  an export that does subtitle work around its call (lifecycle.cpp)
//   forwarded    an export that only hands its words on (exports.cpp)

#define VIDEO_LIBRARY_INTERCEPTED(X) \
  X(Close, 1) \
  X(CopyToBuffer, 7) \
  X(Open, 2)

#define VIDEO_LIBRARY_FORWARDED(X) \
  X(BufferBlit, 3) \
  X(BufferCheckWinPos, 3) \
  X(BufferClose, 1) \
  X(BufferGetError, 0) \
  X(BufferLock, 1) \
  X(BufferOpen, 4) \
  X(BufferSetHWND, 2) \
  X(BufferSetOffset, 3) \
  X(BufferSetResolution, 3) \
  X(BufferSetScale, 3) \
  X(BufferUnlock, 1) \
  X(CheckCursor, 5) \
  X(DDSurfaceType, 1) \
  X(DoFrame, 1) \
  X(GetError, 0) \
  X(GetKeyFrame, 3) \
  X(GetRealtime, 3) \
  X(GetRects, 2) \
  X(GetSummary, 2) \
  X(GetTrackID, 2) \
  X(GetTrackType, 2) \
  X(Goto, 3) \
  X(IsSoftwareCursor, 2) \
  X(LogoAddress, 0) \
  X(NextFrame, 1) \
  X(OpenMiles, 1) \
  X(Pause, 2) \
  X(RestoreCursor, 1) \
  X(Service, 1) \
  X(SetError, 1) \
  X(SetFrameRate, 2) \
  X(SetIOSize, 1) \
  X(SetPan, 2) \
  X(SetSimulate, 1) \
  X(SetSoundSystem, 2) \
  X(SetSoundTrack, 1) \
  X(SetVolume, 2) \
  X(Wait, 1)

#define VIDEO_LIBRARY_FUNCTIONS(X) \
  VIDEO_LIBRARY_INTERCEPTED(X) \
  VIDEO_LIBRARY_FORWARDED(X)

#define VIDEO_COUNT_ONE(name, words) +1
static_assert(0 VIDEO_LIBRARY_FUNCTIONS(VIDEO_COUNT_ONE) == kVideoFunctionCount, "the video library has 41 functions");
#undef VIDEO_COUNT_ONE

typedef uintptr_t VideoWord;

#ifdef _WIN32
#define VIDEO_CALL __stdcall
#else
#define VIDEO_CALL
#endif

// Parameter and argument lists of n words, for generating functions from the list.
#define VIDEO_PARAMS_0 void
#define VIDEO_PARAMS_1 VideoWord a1
#define VIDEO_PARAMS_2 VIDEO_PARAMS_1, VideoWord a2
#define VIDEO_PARAMS_3 VIDEO_PARAMS_2, VideoWord a3
#define VIDEO_PARAMS_4 VIDEO_PARAMS_3, VideoWord a4
#define VIDEO_PARAMS_5 VIDEO_PARAMS_4, VideoWord a5
#define VIDEO_PARAMS_6 VIDEO_PARAMS_5, VideoWord a6
#define VIDEO_PARAMS_7 VIDEO_PARAMS_6, VideoWord a7
#define VIDEO_ARGS_0
#define VIDEO_ARGS_1 a1
#define VIDEO_ARGS_2 VIDEO_ARGS_1, a2
#define VIDEO_ARGS_3 VIDEO_ARGS_2, a3
#define VIDEO_ARGS_4 VIDEO_ARGS_3, a4
#define VIDEO_ARGS_5 VIDEO_ARGS_4, a5
#define VIDEO_ARGS_6 VIDEO_ARGS_5, a6
#define VIDEO_ARGS_7 VIDEO_ARGS_6, a7

// MovieHandle: the video library's record of an open movie. Only its fifth
// 32-bit word (kMovieFrameWordIndex), the number of the frame being copied,
// is ever read.
typedef void* MovieHandle;

// The rest is the overlay's own, in its namespace; the video library's
// interface above is the platform's, shared with the stand-ins.
namespace zamo::overlay {

// --- Limits -------------------------------------------------------------
// Every fixed size of the overlay, each defined here once.

// Bytes of the buffer a subtitle file's line is read into: one read yields a
// piece of at most 4095 characters, the newline included, and a terminator.
enum { kCueLineBufferBytes = 4096 };
// Lines: the most a cue is wrapped into and drawn as.
enum { kLineCount = 3 };
// Characters: the most one line holds, as the layout keeps the count in 8 bits.
enum { kMaxCharsPerLine = 255 };
// Bytes of the font path: at most 511 characters and a terminator.
enum { kFontPathBytes = 512 };
// Bytes of the subtitle path: the movie path's first 1023 characters and a terminator.
enum { kSubtitlePathBytes = 1024 };

// The layout's factors, each a fraction whose integer arithmetic equals its
// double-precision definition, truncated, for every input (layout.cpp says why).
// Font pixel size, pixels = destination rows x 0.0225f: the single-precision
// factor lies 8.9e-10 above 9/400, too little to reach the next integer for
// any 16-bit height.
const uint32_t kFontSizeNumerator = 9, kFontSizeDenominator = 400;
// Line gap, rows = font pixel size x 0.2222222222222222, which rounded to
// double truncates like 2/9.
const uint32_t kLineGapNumerator = 2, kLineGapDenominator = 9;
// The band's first row = destination rows x 0.9, which truncates like 9/10.
const uint32_t kBandRowNumerator = 9, kBandRowDenominator = 10;
// Characters per line = display width, pixels / (font pixel size x 0.75),
// that is 4 x display width / (3 x size).
const uint32_t kCharsNumerator = 4, kCharsDenominator = 3;

// --- The records the front hands out ------------------------------------

// The state of one movie's subtitles: the font, the cue table, the layout
// and the wrapped lines. Private to the overlay; made by OverlayCreate.
struct OverlayState;

// One subtitle entry. Entry 0 of a table is the all-zero sentinel.
struct Cue {
  int32_t start_frame;
  int32_t end_frame;  // exclusive; compared as unsigned with frame numbers
  char* text;         // owned; null only in the sentinel
};

// One loaded subtitle file: the cues at entries 1 to count, in file order.
struct CueTable {
  Cue* entries;  // owned, one allocation
  uint32_t count;
};

// The few file and memory operations the subtitle file's reader uses, so
// that a caller can read through its own opens (a tool whose names are
// UTF-8), and a test can make a file vanish or change between the two
// readings, or an allocation fail. Each operation gets `context` back as its
// first argument: whatever the caller keeps there (a test's state, the bytes
// to read) is reached through it, never through a global. The caller keeps
// the record and what `context` points to alive until the call it passed
// them to returns. `open` opens for binary reading and returns null on
// failure; `read` returns the number of bytes read, 0 at the end or on an
// error. `allocate` must give memory that free() releases: FreeCueTable
// releases the table with free().
struct CueFileIo {
  void* (*open)(void* context, const char* path);
  size_t (*read)(void* context, void* file, void* buffer, size_t bytes);
  void (*close)(void* context, void* file);
  void* (*allocate)(void* context, size_t bytes);
  void* context;
};

// The C runtime's fopen, fread, fclose and malloc: the DLL's own reading.
// Its context is null, and its operations take any context.
extern const CueFileIo kStdioCueFileIo;

struct OverlayLayout;

// Writes a rendered glyph's coverage into the band as grey pixels. `column`
// is the destination column of the bitmap's left edge, `band_row` the row of
// its top edge counted from the band's first row (negative above the band).
typedef void (*PixelWriter)(const OverlayLayout& layout, const FT_Bitmap_& bitmap, int32_t column, int32_t band_row);

// The layout: destination geometry, font size and the band, derived from the
// pitch and height of the first copy call after an open.
struct OverlayLayout {
  // The layout fits the destination it was made for: a width, a height and a
  // depth were found and the line set exists. Until then every copy lays out.
  bool ready;
  uint16_t width;          // pixels per destination row
  uint16_t height;         // destination rows, low 16 bits of the argument
  uint8_t bits_per_pixel;  // 32, 24 or 16; 0 when no width was found
  uint32_t bytes_per_pixel;
  uint16_t display_width;   // pixels; never reset, carries over between movies
  uint8_t font_pixel_size;  // pixels
  uint8_t line_gap;         // rows
  uint8_t chars_per_line;   // at most kMaxCharsPerLine
  uint32_t band_offset;     // bytes from the destination's start to the band
  uint32_t band_extent;     // bytes from the band pointer on that the last started cue covers
  uint8_t* band_pointer;    // destination + band offset; valid during one copy call
  PixelWriter writer;
  // The current copy call's destination, pitch x height bytes. Every write of
  // a copy call is kept inside it, whatever geometry the layout was made for.
  uint8_t* destination;
  uint64_t destination_bytes;
};

// --- Lifecycle ----------------------------------------------------------

// A state of the caller's own, all zero, as the library's record is when it
// is loaded into a process: nothing open, no font path, no display width.
// Null when its memory can't be had. Release it with OverlayDestroy.
OverlayState* OverlayCreate();

// Closes the state (OverlayClose) and releases it; null is allowed.
void OverlayDestroy(OverlayState* s);

// Call once per state, on an all-zero one, before its first open, as the
// library does when it is loaded into a process: fixes the font path as the
// platform's current directory, a separator and "subfont.ttf". The path is
// left empty (no font is ever opened) when the directory can't be had or the
// whole path doesn't fit in 511 characters. Opens and allocates nothing.
void OverlayAttach(OverlayState& s);

// Call after the video library's open, whatever it returned. `movie_path`
// may be null or empty (no subtitles). Forgets the layout (the next copy lays
// out anew) and drops the line set, replaces the cue table by the one of the subtitle file beside
// the movie (its path with the last character replaced by 's'), and opens
// the font at the font path. A second open without a close is allowed: it
// releases what the first one holds. Afterwards the state holds the cue
// table (null when there is no readable file) and the font (a null face when
// it can't be opened) until OverlayClose.
void OverlayOpen(OverlayState& s, const char* movie_path);

// Call before the video library's copy. `destination` null: nothing happens.
// Otherwise it must hold pitch x height writable bytes for this call; the
// first copy after an open lays out and blanks it, and each copy then brings
// the active cue up to date and draws its lines into the band. Nothing
// outside the destination is written, and nothing written later goes through
// this call's destination. `handle` null: the schedule stays where it is and
// the lines are drawn again; otherwise its fifth word must be the current
// frame number.
void OverlayCopy(OverlayState& s, MovieHandle handle, uint8_t* destination, uint32_t pitch, uint32_t height);

// The cue schedule of OverlayCopy on its own, for a caller that simulates
// frames without destinations: brings the active cue up to date for the
// handle's current frame and wraps a cue that starts. Needs the layout of an
// earlier copy call to wrap anything; the erase of the previous cue's band
// stays inside that call's destination, which must still be valid.
void UpdateActiveCue(OverlayState& s, MovieHandle handle);

// The second half of UpdateActiveCue, for a caller that finds the cue that
// starts on a frame by itself (a tool that looks whole tables up at once):
// makes cue `index` (0: none) the active one, as UpdateActiveCue does once
// the active cue has ended. A cue that starts is wrapped into the line set,
// and what the previously started cue drew (its band extent and every pixel
// its glyphs were written to) is erased; when `index` is 0 and a cue was
// active, that cue's pixels are erased the same way and nothing is drawn
// until a cue starts. The erase stays inside the last copy call's
// destination. Needs the cue table when `index` isn't 0.
void ActivateCue(OverlayState& s, uint32_t index);

// Call before the video library's close. Releases the cue table, the line
// set and the font, and forgets the layout and the destination: nothing is
// written into any destination afterwards. Allowed on a state that was
// never opened, and twice.
void OverlayClose(OverlayState& s);

// --- The view -----------------------------------------------------------

// What the state shows, as of the last call on it. The pointers point into
// the state and stay valid until the next lifecycle call on it.
struct OverlayView {
  uint32_t active_cue;            // index 1 to count into the cue table, 0: none
  const Cue* cue;                 // the active cue, null when none
  const char* lines[kLineCount];  // the wrapped lines, non-empty ones first; null after them
  uint32_t line_count;            // 0 to 3
  const OverlayLayout* layout;    // never null; all zero before the first copy after an open
};
OverlayView ViewOverlay(const OverlayState& s);

// The width in pixels that the drawing centres for `line` at the layout's
// font pixel size: the whole-pixel advances of its first chars_per_line
// characters, each that the font renders. 0 without a face. Loads glyphs
// into the face's slot, so call it between copy calls, not during one.
int32_t MeasureLine(const OverlayState& s, const char* line);

// --- The font -----------------------------------------------------------

// Opens the face of the font file at `path`, as FT_New_Face does, and
// returns its FT_Error. `context` is what OverlaySetFaceOpener was given.
typedef int (*OverlayFaceOpener)(void* context, FT_LibraryRec_* library, const char* path, FT_FaceRec_** face);

// Sets the path of the font that the next open opens, as OverlayAttach would
// fix it. False, the path left as it was, when `path` is null or longer than
// 511 characters.
bool OverlaySetFontPath(OverlayState& s, const char* path);

// The font path: what OverlayAttach fixed or OverlaySetFontPath set; empty
// when none. Points into the state until the next call that sets it.
const char* OverlayFontPath(const OverlayState& s);

// How the next opens open the face: `open`, or FT_New_Face when null (the
// library's own). A tool whose paths are UTF-8 gives its own: FreeType's
// open takes the Windows ANSI code page's names. `context` goes back to each
// of its calls: the caller keeps what it points to alive while the state may
// open (until the state's close, or another opener is set).
void OverlaySetFaceOpener(OverlayState& s, OverlayFaceOpener open, void* context);

// The face the last open made, null when it couldn't (or before an open,
// after a close). The state owns it until its close: the caller may read its
// glyphs between copy calls, and never releases it.
FT_FaceRec_* OverlayFontFace(const OverlayState& s);

// --- The subtitle file --------------------------------------------------

// The subtitle path of a movie: the movie path's first 1023 characters with
// the last one replaced by 's', as OverlayOpen finds the file.
void MakeSubtitlePath(const char* movie_path, char out[kSubtitlePathBytes]);

// Reads the subtitle file at `path`. Returns a table the caller owns and
// releases with FreeCueTable, or null when the path is null, the file can't be
// opened or the table can't be allocated. A file without cue lines gives a
// table of count 0. The file reads the same on every build: a carriage return
// before a newline is dropped and a byte 0x1A ends it, as the shipping
// platform's text mode reads it.
CueTable* LoadCueFile(const char* path, const CueFileIo* io = &kStdioCueFileIo);

// Hands every line piece of the file at `path` to `visit`, in file order, as
// both readings of LoadCueFile see them: translated as text mode reads, at
// most 4095 characters each, the newline included, terminated (a NUL inside
// ends the content for the reader). For tools that need to know where in the
// file each cue stands. Returns false, visiting nothing, when the path is
// null or the file can't be opened.
typedef void (*CuePieceVisitor)(void* context, const char* piece, size_t length);
bool ReadCueFilePieces(const char* path, CuePieceVisitor visit, void* context, const CueFileIo* io = &kStdioCueFileIo);

// Releases every cue text, the entries and the table; null is allowed.
void FreeCueTable(CueTable* table);

// Replaces the state's cue table by the one of the file at `path`, read
// through `io` as LoadCueFile reads it, with no cue active: what an open
// does with the file beside the movie, for a caller that names the file
// itself. Call it after the open, before the first copy. Returns the table,
// which the state owns until its close (or OverlayTakeCues), or null when
// LoadCueFile gives none.
const CueTable* OverlayLoadCues(OverlayState& s, const char* path, const CueFileIo* io);

// The state's cue table, null when it has none.
const CueTable* OverlayCues(const OverlayState& s);

// Hands the state's cue table over to the caller, who releases it with
// FreeCueTable; the state keeps no table and no active cue. Null when it has
// none.
CueTable* OverlayTakeCues(OverlayState& s);

// --- The layout and the lines -------------------------------------------

// The display width for a destination height, or `previous` for a height
// outside the table.
uint16_t DisplayWidthForHeight(uint32_t height, uint16_t previous);

// The layout's numbers that the first copy call after an open makes for a
// destination of pitch x height bytes, on a state that never had a display
// width, without a destination: the band pointer, the destination and its
// bytes are null and 0, and `ready` tells whether that first copy would find
// the layout fit. Everything it allocated is released before it returns.
OverlayLayout OverlayLayoutFor(uint32_t pitch, uint32_t height);

// Forgets the state's layout and line set and lays out anew for this
// destination, as the first copy call after an open does: blanks its rows,
// sets the face's pixel size and makes the line set. `destination` must hold
// pitch x height bytes, or be null (nothing is written). For a benchmark of
// the layout: the active cue's lines are gone until the next cue starts.
void OverlayRelayout(OverlayState& s, uint8_t* destination, uint32_t pitch, uint32_t height);

// Wraps `text` into the three buffers of `lines`, each of at least
// chars_per_line + 1 bytes, which are zero-filled first, as the overlay wraps
// a cue that starts. Returns the number of non-empty lines, 0 to 3; they come
// first, each at most chars_per_line characters and terminated.
uint8_t WrapText(const char* text, uint8_t chars_per_line, char* const lines[kLineCount]);

}  // namespace zamo::overlay
