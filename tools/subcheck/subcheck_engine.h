// subcheck's engine as another tool reaches it: one subtitle file checked
// as a run that gives nothing but the file would check it, without the
// command line or the report.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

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
// file's frame-rate line). False with `error` set to a one-line reason when
// the file couldn't be checked.
bool CountSubtitleFindings(const std::string& font_path, const std::string& path, const CodePage* code_page, double fps,
                           SubtitleCounts* counts, std::string* error);

}  // namespace zamo::subcheck
