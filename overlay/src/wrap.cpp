// Line wrapping: a cue's text broken at spaces into the three line buffers.
//
// Each line starts after the spaces that follow the previous cut, takes as
// many characters as fit, and, when the text goes on past a full line, is cut
// back to its last space. Only that space is dropped; spaces before it stay
// on the line, because the drawing measures them into the line's width.
#include "wrap.h"

#include <string.h>

namespace zamo::overlay {

namespace {

const char kSpace = ' ';  // the only place a line may break; a tab is part of a word

}  // namespace

uint8_t WrapText(const char* text, uint8_t chars_per_line, char* const lines[kLineCount]) {
  const size_t m = chars_per_line;
  for (uint32_t l = 0; l < kLineCount; ++l) memset(lines[l], 0, m + 1);
  if (m == 0) return 0;

  size_t p = 0;
  uint8_t count = 0;
  for (uint32_t l = 0; l < kLineCount; ++l) {
    if (text[p] == '\0') break;
    char* line = lines[l];
    while (text[p] == kSpace) ++p;

    size_t k = 0;
    while (text[p] != '\0' && k < m) line[k++] = text[p++];

    // A full line with text after it is cut back to its last space; the
    // position in the text moves back with it and stands on that space, which
    // the next line skips. A line without any space (a first word of M
    // characters or more) keeps its M characters and the next line goes on
    // from the character after them.
    if (text[p] != '\0') {
      size_t cut = k;
      while (cut > 0 && line[cut - 1] != kSpace) --cut;
      if (cut > 0) {
        p -= k - (cut - 1);
        k = cut - 1;
      }
    }
    // Bytes after the terminator are 0 too, so that a buffer holds exactly
    // its line.
    memset(line + k, 0, m - k);
    if (line[0] != '\0') ++count;
  }
  return count;
}

uint8_t WrapCueText(OverlayState& s) {
  if (!s.cues || s.active_cue == 0 || !s.lines) return 0;
  // A buffer can be larger than this layout's lines: clear all of it, so that
  // no text of an earlier, longer layout stays behind the terminator.
  for (char* line : s.lines->lines) memset(line, 0, s.lines->buffer_bytes);
  return WrapText(s.cues->entries[s.active_cue].text, s.layout.chars_per_line, s.lines->lines);
}

}  // namespace zamo::overlay
