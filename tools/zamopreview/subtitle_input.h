// zamopreview's subtitle input: the movie's subtitles in the overlay's form,
// as a cue table for the preview and the file's line of each cue for its
// warnings. A file the overlay reads is read as the overlay reads it; any
// other subtitle file is converted in memory by subconv's own code, at the
// movie's exact frame rate.
#pragma once

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "overlay/overlay.h"
#include "tools/common/formats/frame_rate.h"
#include "tools/common/io/file_io.h"
#include "tools/subconv/subconv.h"

namespace zamo {
struct CodePage;
}  // namespace zamo

namespace zamo::zamopreview {

// What the subtitle input and the warnings know of the movie: a plain
// record that the movie reader's facts fill in, so that neither needs the
// decoder's libraries.
struct PreviewMovie {
  std::string path;        // UTF-8, as named on the command line
  uint32_t width, height;  // pixels of the movie's frames
  FrameRate rate;          // exact; denominator 0: not known
  uint64_t frames;         // the movie's last frame number; 0: not known
  // Frames not evenly spaced (MovieInfo's uneven_ms and uneven_frame): the
  // largest distance of a frame's time from its place at `rate`, and that
  // frame; both 0 when evenly spaced or not known.
  int64_t uneven_ms;
  int64_t uneven_frame;
};

struct CueTableRelease {
  void operator()(overlay::CueTable* table) const { overlay::FreeCueTable(table); }
};

// The subtitles of one preview.
struct PreviewCues {
  std::string path;  // the subtitle file, as the warnings name it
  // No SUBTITLES and no file of the movie's own at `path`: the movie plays
  // without subtitles, as the software plays it (no table; a warning).
  bool absent;
  bool converted;     // read through subconv, not as the overlay reads it
  std::string bytes;  // the cue file the overlay reads: the file's own bytes, or subconv's output
  std::unique_ptr<overlay::CueTable, CueTableRelease> table;  // as LoadCueFile reads `bytes`
  // The line of `path` on which cue i begins, at i - 1; 0 where none is
  // known. For a converted file, the line of the source cue (the first of
  // those subconv joined).
  std::vector<uint32_t> cue_lines;
  // Why the preview can't be made: the one line LoadPreviewCues handed to
  // `err` last, without the tool's name and the newline; empty when it can.
  std::string failure;
};

struct SubtitleInput {
  std::string subtitles;                 // SUBTITLES; empty: the movie's own file, by the overlay's rule
  const CodePage* code_page;             // --codepage, what a conversion writes; null: ISO 8859-1
  const FileIo* io = &PlatformFileIo();  // what the file is read through
  std::string font;                      // the overlay's font; empty: subfont.ttf in the working directory
  const CodePage* font_page = nullptr;   // the page the font records, for a warning's remedy; null: none
};

// The movie's own subtitle file, by the overlay's rule (its name with the
// last letter made 's'), found as Windows finds it, letter case aside, and
// named as its directory names it ("MOVIES/GOOD.BIK" finds
// "MOVIES/GOOD.BIS"); the rule's own name when there is none.
std::string OwnSubtitlePath(const std::string& movie);

// The subtitles of `movie` for the preview. A conversion hands subconv's
// report to `err`, each line prefixed by the file's name and ": ". Returns
// kExitClean (with no table when the movie has no file of its own:
// `absent`, which CollectPreviewWarnings warns of); kExitFindings when the
// conversion lost text (the preview goes on, and ends with 1); kExitFailed
// with one line in `err` naming the file (a SUBTITLES missing, a file
// unreadable or not converted), `cues` then holding no table.
int LoadPreviewCues(const PreviewMovie& movie, const SubtitleInput& input, PreviewCues* cues,
                    const subconv::MessageSink& err);

// Reads the cue file `bytes` through the overlay's reader: a CueFileIo
// whose open gives these bytes whatever the name, its context pointing to
// them. The bytes must outlive its use and stay unchanged while a reading
// of it runs.
overlay::CueFileIo CueFileIoOver(const std::string& bytes);

// Replaces the state's cue table by one read from `cues`, as
// OverlayLoadCues does with a file: call it after the open, before the
// first copy. Null when the table's memory can't be had.
const overlay::CueTable* OverlayLoadPreviewCues(overlay::OverlayState& s, const PreviewCues& cues);

}  // namespace zamo::zamopreview
