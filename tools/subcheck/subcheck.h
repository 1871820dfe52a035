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

// Every finding, once: (kind, name in the JSON report), with what it means.
#define SUBCHECK_FINDINGS(X)                                                     \
  X(HiddenByActiveCue, "hidden-by-active-cue")  /* starts while another shows */ \
  X(SameStartFrame, "same-start-frame")    /* an earlier cue starts then too */  \
  X(BeforeFirstFrame, "before-first-frame") /* starts on frame 0 or below */     \
  X(EndNotAfterStart, "end-not-after-start") /* one frame, or a negative end */  \
  X(Empty, "empty")                        /* no text to show */                 \
  X(TextDropped, "text-dropped")           /* more than three lines */           \
  X(LineTooWide, "line-too-wide")          /* wider than the display */          \
  X(Utf8, "utf8")                          /* characters saved as UTF-8 */       \
  X(ByteOrderMark, "byte-order-mark")      /* hides the first cue line */        \
  X(SpaceBeforeBrace, "space-before-brace") /* a cue line passed over */         \
  X(BarLineBreak, "bar-line-break")        /* "|" drawn as a character */        \
  X(StyleTag, "style-tag")                 /* "{y:i}" drawn as text */           \
  X(FrameRateLine, "frame-rate-line")      /* "{1}{1}23.976" drawn as a cue */   \
  X(EndOfFileByte, "end-of-file-byte")     /* 0x1A ends the reading early */     \
  X(Windows1252Byte, "windows-1252-byte")  /* 0x80-0x9F, which the font lacks */ \
  X(UndefinedByte, "undefined-byte")       /* no character of the code page */   \
  X(MissingGlyph, "missing-glyph")         /* a character the font lacks */      \
  X(NothingDrawn, "nothing-drawn")         /* this geometry draws no text */

#define SUBCHECK_FINDING_KIND(kind, name) kFinding##kind,
enum FindingKind { SUBCHECK_FINDINGS(SUBCHECK_FINDING_KIND) kFindingKindCount };
#undef SUBCHECK_FINDING_KIND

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

// Checks one subtitle file on an overlay state of its own, with the font at
// options.font_path, which must be set and shorter than 512 characters. Fills `report`; on anything but kChecked its error says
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

// The frames a cue is drawn on: "frames 10 to 39", "frame 5", "frames 9 on,
// to the movie's end", or "never shown".
std::string ShownFrames(const CueReport& cue);

// Bytes of a cue as UTF-8: decoded through the code page, else each byte as
// the character of its code. With `escape_controls` controls and bytes the
// code page leaves undefined become "\xNN", "\" becomes "\\" and `"` "\"".
// Without, undefined bytes become U+FFFD and nothing is escaped.
std::string DecodeText(const std::string& bytes, const CodePage* page, bool escape_controls);

// The whole tool: checks every file, appends the report to `out` and the
// error lines to `err`, and returns the exit status.
int RunSubcheck(int argc, const char* const* argv, std::string* out, std::string* err);
