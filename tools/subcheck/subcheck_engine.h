// subcheck's engine as another tool reaches it: one subtitle file checked
// as the software shows it, at a geometry and beside a movie, every finding
// made by the same check as subcheck's own report, without the command line
// or the report. Every tool that tells what the software shows takes its
// findings from here.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "tools/common/io/file_io.h"

namespace zamo {
struct CodePage;
struct ProbePlay;
}  // namespace zamo

namespace zamo::subcheck {

// The buffer the software shows a movie in when none is given: 640x480
// when the movie fits in it, else the movie's own size, the movie centred.
const uint32_t kDefaultBufferWidth = 640;   // pixels
const uint32_t kDefaultBufferHeight = 480;  // pixels
const uint32_t kDefaultBufferBits = 32;     // per pixel

// The software's buffer, as the overlay's copy call is given it.
struct BufferSize {
  uint32_t width, height;  // pixels
};
BufferSize DefaultBufferFor(uint32_t movie_width, uint32_t movie_height);
// The buffer pixel of the top left corner of a movie centred in `buffer`;
// a movie larger than the buffer stands out on both sides alike.
void CentredPosition(BufferSize buffer, uint32_t movie_width, uint32_t movie_height, int32_t* x, int32_t* y);

// What a check knows of the movie the file belongs to.
struct MovieFacts {
  std::string path;        // UTF-8; empty: no movie
  uint32_t width, height;  // pixels of its frames; 0: not known
  int32_t x, y;            // the buffer pixel of its top left corner
  uint64_t frames;         // its last frame; 0: not known
  double fps;              // its exact rate; 0: not known
};

// The geometry a check runs at: the software's buffer, in pixels and bits,
// or only the destination's pitch and rows (subcheck's --pitch and
// --height, which name no movie).
struct CheckGeometry {
  uint32_t width;   // pixels; 0: the geometry is `pitch` and `height` alone
  uint32_t height;  // rows
  uint32_t bits;    // per pixel, when `width` is set
  uint32_t pitch;   // bytes per row: width x bits / 8 when `width` is set
  // Whether the tool was told the buffer (--buffer) and the movie's place
  // (--at); else the buffer is the default one for the movie, which is the
  // software's as far as the tool knows, and the movie is centred in it.
  bool buffer_given, at_given;
};

// One finding, as another tool reports it.
struct EngineFinding {
  const char* kind;     // its name in subcheck's JSON report: "hidden-by-active-cue", ...
  uint32_t line;        // the line it names, 0 for the file as a whole
  uint32_t cue;         // index in the overlay's cue table, 0 for none
  std::string message;  // UTF-8, one line, ending with what the author can do
};

// One cue as the software shows it.
struct EngineCue {
  uint32_t index;        // 1 to count, as in the overlay's cue table
  uint32_t line;         // the source line on which it begins
  int32_t start_frame;   // as the file has it
  bool shown;            // drawn on some frame of the movie
  uint32_t last_frame;   // the last frame it is drawn on, when shown
  bool to_movie_end;     // shown from its start frame to the movie's last
  bool hidden_by_movie;  // the movie paints over the rows its lines are drawn on
};

// A check of one subtitle file as another tool asks for it.
struct SubtitleCheck {
  const FileIo* io;           // what the font and the file are read through
  std::string font_path;      // the overlay's font
  std::string path;           // the subtitle file
  const CodePage* code_page;  // null: the font's recorded page, else each byte the character of its code
  double fps;                 // 0: the movie's rate, else the file's frame-rate line
  CheckGeometry geometry;
  MovieFacts movie;  // path empty: none
  // The line each cue is named by, at i - 1 (a converted file's cues by
  // their source's lines); empty, or of another count: the file's own.
  std::vector<uint32_t> cue_lines;
  // The probe's record of how the software played the movie, whose
  // findings (never-copied, two-buffers) the check adds, and the record's
  // path, which they name; null: none. It must outlive the check.
  const ProbePlay* probe = nullptr;
  std::string probe_path;
};

struct SubtitleCheckResult {
  std::vector<EngineFinding> findings;  // as subcheck lists them: file-wide first, then by line
  std::vector<EngineCue> cues;          // in the overlay's cue table's order
  size_t shown_cues;                    // shown, drawn at the geometry and not hidden by the movie
};

// The one check of every tool: what the software shows of the subtitle
// file, every finding included. False with `error` set to a one-line
// reason when the file couldn't be checked (unreadable, the font unusable,
// memory).
bool CheckSubtitleFile(const SubtitleCheck& check, SubtitleCheckResult* result, std::string* error);

// How many findings of each kind, in the order of subcheck's own closing
// line: "1 reading-speed, 1 other-character".
std::string FindingCountsText(const std::vector<EngineFinding>& findings);

// The font path the overlay fixes at load (subfont.ttf in the current
// directory), as UTF-8; empty when it doesn't fit the overlay's path.
std::string DefaultFontPath();

// The geometry of a buffer of `width` x `height` pixels at `bits` per pixel.
CheckGeometry BufferGeometry(uint32_t width, uint32_t height, uint32_t bits, bool buffer_given, bool at_given);

// Whether the movie paints over the rows on which a cue of `lines` wrapped
// lines is drawn in the buffer of `geometry`: the rule of
// EngineCue::hidden_by_movie, for a tool that learns a cue's lines as the
// overlay draws them. False where the overlay draws nothing.
bool MovieHidesLines(const CheckGeometry& geometry, const MovieFacts& movie, uint32_t lines);

// The findings about cues that start after the movie's last frame `frames`,
// which the software never reaches, at `fps` (0: not known); `starts` and
// `lines` are each cue's start frame and source line, in table order. For
// a tool that learns of a shorter movie after the check (frames that don't
// decode): the same findings as the check's.
void FindCuesAfterMovieEnd(const std::vector<int32_t>& starts, const std::vector<uint32_t>& lines, uint64_t frames,
                           double fps, std::vector<EngineFinding>* findings);

// Text of a font pixel size below this is not read from a screen: the
// letters' shapes run together. The text-too-small finding's threshold.
const uint32_t kSmallestReadablePixels = 8;

}  // namespace zamo::subcheck
