// subcheck: shows a subtitle author what the overlay will do with a file,
// by running the overlay's own reader, schedule, layout, wrapper and drawing
// against a simulated movie.
//
// Glossary
//   finding     something in the file that the overlay shows otherwise than
//               the author most likely meant; each gives one warning
//   activation  a cue becoming the active one on its start frame
//   the movie   frames 1 to kLastFrame, one copy call each; the schedule only
//               changes on a start or end frame, so only those are simulated
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct CodePage;

// The simulated movie's first and last frame. A subtitle file can't name a
// later start frame than the largest signed 32-bit number.
const uint32_t kFirstFrame = 1;
const uint32_t kLastFrame = 2147483647;

// Exit statuses.
enum { kExitClean = 0, kExitWarnings = 1, kExitFailure = 2 };

// The default destination height, rows.
const uint32_t kDefaultHeight = 480;
// The default pitch is this many bytes per pixel of the display width.
const uint32_t kDefaultBytesPerPixel = 4;

struct SubcheckOptions {
  uint32_t height;            // destination rows
  uint32_t pitch;             // destination bytes per row
  std::string font_path;      // empty: subfont.ttf in the current directory
  std::string png_dir;        // empty: no PNGs
  bool json;
  const CodePage* code_page;  // null: each byte is the character of its code
  std::vector<std::string> files;
};

enum FindingKind {
  kFindingHiddenByActiveCue,   // starts while another cue shows
  kFindingSameStartFrame,      // an earlier cue starts on the same frame
  kFindingBeforeFirstFrame,    // starts on frame 0 or below
  kFindingEndNotAfterStart,    // one frame only, or never ends (negative end)
  kFindingEmpty,               // no text to show
  kFindingTextDropped,         // more than three lines of text
  kFindingLineTooWide,         // a wrapped line wider than the display
  kFindingUtf8,                // characters saved as UTF-8
  kFindingByteOrderMark,       // the mark hides the first cue line
  kFindingSpaceBeforeBrace,    // a line passed over for its leading spaces
  kFindingBarLineBreak,        // "|" shown as a character
  kFindingStyleTag,            // "{y:i}" shown as text
  kFindingFrameRateLine,       // "{1}{1}23.976" shown as a cue
  kFindingEndOfFileByte,       // 0x1A ends the reading early
  kFindingWindows1252Byte,     // 0x80-0x9F, which the font lacks
  kFindingUndefinedByte,       // no character of the --codepage
  kFindingMissingGlyph,        // a character the font lacks
  kFindingNothingDrawn,        // this geometry draws no text at all
  kFindingKindCount
};

// The name of a kind in the JSON report ("hidden-by-active-cue", ...).
const char* FindingKindName(FindingKind kind);

struct Finding {
  FindingKind kind;
  uint32_t line;         // source line it concerns, 0 for the file as a whole
  uint32_t cue;          // cue index, 0 when it concerns no cue
  std::string message;   // UTF-8, one line, ends with what the author can do
};

struct CueReport {
  uint32_t index;        // 1 to count, as in the overlay's cue table
  uint32_t line;         // source line on which the cue's piece begins
  int32_t start_frame;
  int32_t end_frame;
  bool shown;
  uint32_t last_frame;   // last frame drawn, when shown and not to_movie_end
  bool to_movie_end;     // shown from its start frame to the movie's last
  std::string text;      // bytes as loaded
  std::vector<std::string> lines;  // the wrapped lines, bytes
};

struct FileReport {
  std::string path;
  std::string error;     // set when the file couldn't be checked
  // The layout the overlay computed for the destination.
  uint32_t width, height, pitch, bits_per_pixel;
  uint32_t display_width, font_pixel_size, line_gap, chars_per_line;
  std::vector<CueReport> cues;
  std::vector<Finding> findings;  // in source-line order, file-wide first
};

enum CheckResult { kChecked, kFileUnreadable, kFontUnusable, kPngUnwritable };

// Checks one subtitle file with the overlay's process-wide state, whose font
// path must be set. Fills `report`; on anything but kChecked its error says
// what went wrong (naming the file, the font or the PNG).
CheckResult CheckFile(const SubcheckOptions& options, const std::string& path, FileReport* report);

// Parses the command line (argv[0] is the program). Returns true with the
// options filled; false with `error` set to a one-line message, or with it
// empty when the usage text was asked for (`--help`).
bool ParseOptions(int argc, const char* const* argv, SubcheckOptions* options, std::string* error);
const char* UsageText();

// The reports as text (one line per cue, then one per finding) and as one
// JSON document for all files.
std::string FormatText(const SubcheckOptions& options, const FileReport& report);
std::string FormatJson(const SubcheckOptions& options, const std::vector<FileReport>& reports);

// Bytes of a cue as UTF-8: decoded through the code page, else each byte as
// the character of its code. With `escape_controls` controls and bytes the
// code page leaves undefined become "\xNN", "\" becomes "\\" and `"` "\"".
// Without, undefined bytes become U+FFFD and nothing is escaped.
std::string DecodeText(const std::string& bytes, const CodePage* page, bool escape_controls);

// The whole tool: checks every file, appends the report to `out` and the
// error lines to `err`, and returns the exit status.
int RunSubcheck(int argc, const char* const* argv, std::string* out, std::string* err);
