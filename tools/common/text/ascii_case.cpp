/*
 * Compares text byte by byte after lowering both sides, with the length checked first and the
 * start or end cut out where only that part counts.
 */
#include "ascii_case.h"

namespace zamo {

namespace {

// Indexes `b` by the length of `a`, so callers must pass a `b` at least as long.
bool SameNoCase(std::string_view a, std::string_view b) {
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::string AsciiLower(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = AsciiLower(c);
  return lowered;
}

bool EqualsNoCase(std::string_view text, std::string_view word) {
  return text.size() == word.size() && SameNoCase(text, word);
}

bool StartsWithNoCase(std::string_view text, std::string_view word) {
  return text.size() >= word.size() && SameNoCase(text.substr(0, word.size()), word);
}

bool EndsWithNoCase(std::string_view text, std::string_view word) {
  return text.size() >= word.size() && SameNoCase(text.substr(text.size() - word.size()), word);
}

}  // namespace zamo
