// Fuzz harness of the line wrapper: arbitrary text and characters per line
// 0 to 255, into buffers of exactly characters per line + 1 bytes. The lines
// must keep the line set's invariants and equal a plain reference wrap; the
// wrap of a cue into a line set whose buffers are larger than the layout
// needs must leave nothing of their old text behind.
//
// Input: one byte of characters per line, one byte of extra buffer bytes for
// the line-set case, then the text (up to its first NUL).
#include <stdlib.h>
#include <string.h>

#include <string>

#include "fuzz_input.h"
#include "overlay/src/overlay_state.h"
#include "overlay/src/wrap.h"

using namespace zamo::overlay;

namespace {

const char kSpace = ' ';
const uint8_t kStaleByte = 0xEE;  // what the buffers hold before a wrap

// The wrap's rules by windows: each line skips the spaces at its start and
// looks at the next M characters. When the text ends inside them the line
// takes them all; otherwise it ends before the window's last space, which is
// dropped, or, when the window has no space, takes the whole window.
void ReferenceWrap(const std::string& text, size_t m, std::string lines[kLineCount]) {
  size_t p = 0;
  for (int l = 0; l < kLineCount && m > 0; ++l) {
    if (p >= text.size()) break;
    while (p < text.size() && text[p] == kSpace) ++p;
    const std::string window = text.substr(p, m);
    if (p + window.size() >= text.size()) {
      lines[l] = window;
      p = text.size();
      continue;
    }
    const size_t last_space = window.rfind(kSpace);
    if (last_space == std::string::npos) {
      lines[l] = window;
      p += m;
    } else {
      lines[l] = window.substr(0, last_space);
      p += last_space;
    }
  }
}

// Checks one buffer of `bytes` bytes against its expected line.
void CheckLine(const char* buffer, size_t bytes, size_t m, const std::string& expected) {
  FUZZ_CHECK(expected.size() <= m);
  FUZZ_CHECK(memcmp(buffer, expected.data(), expected.size()) == 0);
  for (size_t i = expected.size(); i < bytes; ++i) FUZZ_CHECK(buffer[i] == '\0');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input{data, size};
  const uint8_t m = input.Byte();
  const uint8_t extra = input.Byte();
  std::string text = input.Rest();
  text = text.substr(0, text.find('\0'));

  std::string expected[kLineCount];
  ReferenceWrap(text, m, expected);
  uint8_t non_empty = 0;
  while (non_empty < kLineCount && !expected[non_empty].empty()) ++non_empty;
  for (int l = non_empty; l < kLineCount; ++l) FUZZ_CHECK(expected[l].empty());

  // Exactly M + 1 bytes each, so that a write past the last byte is caught.
  char* lines[kLineCount];
  for (char*& line : lines) {
    line = static_cast<char*>(malloc(size_t(m) + 1));
    memset(line, kStaleByte, size_t(m) + 1);
  }
  FUZZ_CHECK(WrapText(text.c_str(), m, lines) == non_empty);
  for (int l = 0; l < kLineCount; ++l) {
    CheckLine(lines[l], size_t(m) + 1, m, expected[l]);
    FUZZ_CHECK(lines[l][m] == '\0');
  }
  for (char* line : lines) free(line);

  // The same text as the active cue, wrapped into a line set with larger
  // buffers that still hold an earlier, longer layout's text.
  const uint32_t buffer_bytes = uint32_t(m) + 1 + extra;
  OverlayState s = {};
  LineSet set = {};
  set.buffer_bytes = buffer_bytes;
  for (char*& line : set.lines) {
    line = static_cast<char*>(malloc(buffer_bytes));
    memset(line, 'x', buffer_bytes);
  }
  Cue entries[2] = {{0, 0, nullptr}, {1, 2, const_cast<char*>(text.c_str())}};
  CueTable table = {entries, 1};
  s.cues = &table;
  s.active_cue = 1;
  s.lines = &set;
  s.layout.chars_per_line = m;
  FUZZ_CHECK(WrapCueText(s) == non_empty);
  for (int l = 0; l < kLineCount; ++l) CheckLine(set.lines[l], buffer_bytes, m, expected[l]);
  for (char* line : set.lines) free(line);
  return 0;
}
