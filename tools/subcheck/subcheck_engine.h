// subcheck's engine as another tool reaches it: one subtitle file checked
// as a run that gives nothing but the file would check it, without the
// command line or the report.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "tools/common/io/file_io.h"

namespace zamo::overlay {
struct CueFileIo;
}  // namespace zamo::overlay

namespace zamo {
struct CodePage;
}  // namespace zamo

namespace zamo::subcheck {

// What one file's check found, counted.
struct CueStart {
  uint32_t line;  // the source line on which the cue begins
  int32_t frame;  // its start frame
};

struct SubtitleCounts {
  size_t findings;
  size_t cues;                   // in the overlay's cue table
  size_t shown_cues;             // drawn on some frame of the movie
  std::vector<CueStart> starts;  // each cue's, in file order
};

// The findings in the subtitle file at `path` with the font at `font_path`,
// at the default geometry and limits, decoded with `code_page` (null: each
// byte the character of its code) and timed at `fps` frames a second (0: the
// file's frame-rate line), every file read through `io`. False with `error`
// set to a one-line reason when the file couldn't be checked.
bool CountSubtitleFindings(const FileIo& io, const std::string& font_path, const std::string& path,
                           const CodePage* code_page, double fps, SubtitleCounts* counts, std::string* error);

// Text of a font pixel size below this is not read from a screen: the
// letters' shapes run together. The text-too-small finding's threshold.
const uint32_t kSmallestReadablePixels = 8;

// One finding, as another tool reports it.
struct EngineFinding {
  const char* kind;     // its name in subcheck's JSON report: "hidden-by-active-cue", ...
  uint32_t line;        // the line it names, 0 for the file as a whole
  uint32_t cue;         // index in the overlay's cue table
  std::string message;  // UTF-8, one line, ending with what the author can do
};

// The cues that the overlay's schedule never shows, each with subcheck's
// finding that says why (before-first-frame, same-start-frame,
// hidden-by-active-cue), over subcheck's simulated movie. The cue file at
// `path` is read through `io` as the overlay reads it; cue i is named by
// line cue_lines[i - 1] (0 where the list has none). Appends the findings in
// cue order. False with `error` set to a one-line reason naming `path` when
// the file can't be read or memory runs out.
bool FindNeverShownCues(const char* path, const overlay::CueFileIo& io, const std::vector<uint32_t>& cue_lines,
                        std::vector<EngineFinding>* findings, std::string* error);

}  // namespace zamo::subcheck
