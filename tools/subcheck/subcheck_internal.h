// What subcheck's files and its tests share: the engine (zamo_subcheck_engine),
// which checks one file into a report of plain records, and the front
// (zamo_subcheck), which reads the command line and writes the reports.
//
// Glossary
//   finding     something in the file that the overlay shows otherwise than
//               the author most likely meant; each gives one warning
//   note        something the report could not check; it changes no status
//   activation  a cue becoming the active one on its start frame
//   the movie   frames 1 to kLastFrame, one copy call each; the schedule only
//               changes on a start or end frame, so only those are simulated
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "overlay/overlay.h"
#include "subcheck.h"
#include "subcheck_engine.h"

namespace zamo {
struct CodePage;
}  // namespace zamo

namespace zamo {
struct ProbePlay;
}  // namespace zamo

namespace zamo::subcheck {

// --- The engine ----------------------------------------------------------

// The simulated movie's first and last frame. A subtitle file can't name a
// later start frame than the largest signed 32-bit number.
const uint32_t kFirstFrame = 1;
const uint32_t kLastFrame = 2147483647;

// The default destination height, rows.
const uint32_t kDefaultHeight = 480;
// The default pitch is this many bytes per pixel of the display width.
const uint32_t kDefaultBytesPerPixel = 4;

// What a viewer can read, and the frame rate that turns frames into seconds.
struct TimingLimits {
  double fps;           // frames a second; 0: take it from the file's frame-rate line
  double max_cps;       // characters a second
  double min_duration;  // seconds
  double max_duration;  // seconds
};
const double kDefaultMaxCps = 25;
const double kDefaultMinDuration = 0.7;
const double kDefaultMaxDuration = 8;

struct SubcheckOptions {
  uint32_t height;        // destination rows
  uint32_t pitch;         // destination bytes per row
  std::string font_path;  // empty: subfont.ttf in the current directory
  std::string png_dir;    // empty: no PNGs
  bool json;
  bool all;                   // every instance of a finding in the text report
  const CodePage* code_page;  // null: each byte is the character of its code
  TimingLimits timing;
  // The buffer in pixels, when the geometry was given as one (--buffer,
  // --bits, --movie): the pitch is then width x bits / 8. 0: --pitch and
  // --height alone.
  uint32_t width;
  uint32_t bits;
  bool buffer_given, at_given;  // as CheckGeometry's
  MovieFacts movie;             // path empty: no movie
  std::string fps_of;           // --fps-of: the movie whose rate is taken; empty: none
  // The line each cue is named by, for a file converted from another's
  // lines; null, or of another count than the cues: the file's own.
  const std::vector<uint32_t>* cue_lines;
  std::vector<std::string> files;
  // --probe: the probe's record of how the software played the file's
  // movie, and the record's path; null: none.
  const ProbePlay* probe;
  std::string probe_path;
  // An option of the buffer given (--height, --pitch, --buffer, --bits),
  // which wins over --probe's geometry.
  bool geometry_given;
  // What every file is read and written through (the font, the subtitle
  // files, the PNGs): the platform's by default, the entry's own else. It
  // must outlive every check made with these options.
  const FileIo* io;
};

// Every finding, once: (kind, name in the JSON report), with what it means.
#define SUBCHECK_FINDINGS(X) \
  X(WrongFormat, "wrong-format")               /* a file of another format */ \
  X(CodePage, "code-page")                     /* text saved in another code page */ \
  X(UnwritableScript, "unwritable-script")     /* a script no code page holds */ \
  X(HiddenByActiveCue, "hidden-by-active-cue") /* starts while another shows */ \
  X(SameStartFrame, "same-start-frame")        /* an earlier cue starts then too */ \
  X(BeforeFirstFrame, "before-first-frame")    /* starts on frame 0 or below */ \
  X(EndNotAfterStart, "end-not-after-start")   /* one frame, or a negative end */ \
  X(Empty, "empty")                            /* no text to show */ \
  X(TextDropped, "text-dropped")               /* more than three lines */ \
  X(LineTooWide, "line-too-wide")              /* wider than the display */ \
  X(ReadingSpeed, "reading-speed")             /* more characters a second than read */ \
  X(TooShort, "too-short")                     /* gone before it is read */ \
  X(TooLong, "too-long")                       /* on screen for too long */ \
  X(MillisecondTiming, "millisecond-timing")   /* times in milliseconds */ \
  X(Utf8, "utf8")                              /* characters saved as UTF-8 */ \
  X(ByteOrderMark, "byte-order-mark")          /* hides the first cue line */ \
  X(SpaceBeforeBrace, "space-before-brace")    /* a cue line passed over */ \
  X(NulByte, "nul-byte")                       /* a NUL ends the text early */ \
  X(BarLineBreak, "bar-line-break")            /* "|" drawn as a character */ \
  X(StyleTag, "style-tag")                     /* "{y:i}" drawn as text */ \
  X(FrameRateLine, "frame-rate-line")          /* "{1}{1}23.976" drawn as a cue */ \
  X(EndOfFileByte, "end-of-file-byte")         /* 0x1A ends the reading early */ \
  X(Windows1252Byte, "windows-1252-byte")      /* 0x80-0x9F, which the font lacks */ \
  X(UndefinedByte, "undefined-byte")           /* no character of the code page */ \
  X(FontCodePage, "font-code-page")            /* --codepage against the font's page */ \
  X(OtherCharacter, "other-character")         /* a byte drawn as another character */ \
  X(MissingGlyph, "missing-glyph")             /* a character the font lacks */ \
  X(NothingDrawn, "nothing-drawn")             /* this geometry draws no text */ \
  X(NoCue, "no-cue")                           /* nothing to show: the movie plays without */ \
  X(TextTooSmall, "text-too-small")            /* the font pixel size is below readable */ \
  X(TextCutOff, "text-cut-off")                /* laid out wider than the buffer */ \
  X(MovieCoversBand, "movie-covers-band")      /* the movie paints over the subtitles */ \
  X(CueAfterMovieEnd, "cue-after-movie-end")   /* starts after the movie's last frame */ \
  X(NeverCopied, "never-copied")               /* the software skipped its start frame */ \
  X(TwoBuffers, "two-buffers")                 /* a clear reaches one of two buffers */

#define SUBCHECK_FINDING_KIND(kind, name) kFinding##kind,
enum FindingKind { SUBCHECK_FINDINGS(SUBCHECK_FINDING_KIND) kFindingKindCount };
#undef SUBCHECK_FINDING_KIND

// The name of a kind in the JSON report ("hidden-by-active-cue", ...).
const char* FindingKindName(FindingKind kind);

struct Finding {
  FindingKind kind;
  uint32_t line;        // source line it concerns, 0 for the file as a whole
  uint32_t cue;         // cue index, 0 when it concerns no cue
  std::string message;  // UTF-8, one line, ends with what the author can do
};

struct CueReport {
  uint32_t index;  // 1 to count, as in the overlay's cue table
  uint32_t line;   // source line on which the cue's piece begins
  int32_t start_frame;
  int32_t end_frame;
  bool shown;
  bool to_movie_end;             // shown from its start frame to the movie's last
  uint32_t last_frame;           // last frame drawn, when shown
  const char* text;              // bytes as loaded, owned by the report's cue table
  bool after_movie_end = false;  // starts after the movie's last frame: never shown in it
  bool hidden_by_movie = false;  // the movie paints over the rows its lines are drawn on
};

struct CueTableRelease {
  void operator()(overlay::CueTable* table) const;
};

struct FileReport {
  std::string path;
  std::string error;  // set when the file couldn't be checked
  // The layout the overlay computed for the destination.
  uint32_t width, height, pitch, bits_per_pixel;
  uint32_t display_width, font_pixel_size, line_gap, chars_per_line;
  double fps;                  // the frame rate the timing was checked at, 0: none
  const CodePage* saved_page;  // the code page the text looks saved in, when not the check's
  // The page the font was made for by subfont; null: an ordinary font, which
  // draws each byte as the character of its code.
  const CodePage* font_page;
  // The page the text is read in: --codepage, else the font's; null:
  // ISO 8859-1.
  const CodePage* text_page;
  std::unique_ptr<overlay::CueTable, CueTableRelease> table;
  std::vector<CueReport> cues;
  std::vector<Finding> findings;   // in source-line order, file-wide first
  std::vector<std::string> notes;  // UTF-8, one line each
};

// The lines the overlay's wrapper makes of a cue's text at this report's
// layout: those drawn when the cue is shown.
std::vector<std::string> WrappedLines(const FileReport& report, const CueReport& cue);

enum CheckResult { kChecked, kFileUnreadable, kFontUnusable, kPngUnwritable, kOutOfMemory };

// Checks one subtitle file on `state`, whose font path must be set and which
// is left closed. Fills `report`; on anything but kChecked its error says
// what went wrong (naming the file, the font or the PNG).
CheckResult CheckFile(const SubcheckOptions& options, const std::string& path, overlay::OverlayState& state,
                      FileReport* report);

// CheckFile on a state of its own, as the overlay's is at load with the font
// at options.font_path (which must be set); a failed allocation is the
// result kOutOfMemory with its one-line error, never an exception.
CheckResult CheckFileAsAtLoad(const SubcheckOptions& options, const std::string& path, FileReport* report);

// The options of a run that gives none but its files: the default height,
// its pitch, and the default reading-speed and duration limits.
SubcheckOptions DefaultSubcheckOptions();

// The frames a cue is drawn on, each range with its time at `fps` (0:
// none): "frames 10 to 39 (0:00:00.375 to 0:00:01.625)", "frame 5
// (0:00:00.167)", "frames 9 (0:00:00.333) on, to the movie's end", or
// "never shown".
std::string ShownFrames(const CueReport& cue, double fps);
// A frame and the time it comes on the screen at `fps` (0: the frame alone):
// "frame 30 (0:00:01.208)".
std::string FrameWithTime(int64_t frame, double fps);

// Bytes of a cue as UTF-8: decoded through the code page, else each byte as
// the character of its code. With `escape_controls` controls and bytes the
// code page leaves undefined become "\xNN", "\" becomes "\\" and `"` "\"".
// Without, undefined bytes become U+FFFD and nothing is escaped.
std::string DecodeText(const std::string& bytes, const CodePage* page, bool escape_controls);

// A name (a path, an error naming one) as valid UTF-8: names are UTF-8 on
// every platform, and a byte that isn't part of a character becomes U+FFFD.
std::string NameAsUtf8(const std::string& text);

// The seam for the destination's allocation (zero-filled): the tests make it
// fail. The cue table's goes through the options' FileIo.
extern void* (*g_allocate_destination)(size_t bytes);

// --- The front -----------------------------------------------------------

// Parses the command line (argv[0] is the program). True with the options
// filled; false when the run ends here with `exit_status`: 0 after --help
// or --version with their text appended to `out`, kExitFailed with one
// line appended to `err`.
bool ParseOptions(int argc, const char* const* argv, SubcheckOptions* options, std::string& out, std::string& err,
                  int& exit_status);

// A report on its way to a sink: pieces gather in `pending` and go on in
// large writes; after a write fails, the rest is dropped.
struct ReportWriter {
  ReportSink sink;
  std::string pending;
  bool failed;
};
void Emit(ReportWriter* writer, const std::string& text);
// Hands on what is pending. False when any write of the report failed.
bool FlushReport(ReportWriter* writer);

// The reports as text (one line per cue, then the notes, then the findings
// grouped by kind) and as one JSON document for all files, file by file
// between kJsonHead, kJsonSeparator and kJsonTail.
void FormatText(const SubcheckOptions& options, const FileReport& report, ReportWriter* out);
void FormatJsonFile(const SubcheckOptions& options, const FileReport& report, ReportWriter* out);
extern const char kJsonHead[];
extern const char kJsonSeparator[];
extern const char kJsonTail[];

}  // namespace zamo::subcheck
