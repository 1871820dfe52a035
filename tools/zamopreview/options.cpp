// The texts of zamopreview's options that are more than a number.
#include <stdlib.h>

#include "zamopreview_internal.h"

namespace zamo::zamopreview {

namespace {

// The largest number an option takes; anything longer is a typing slip.
const int64_t kMaxOptionNumber = 1000000000;

// A decimal number of digits alone at text[at...], moved past.
bool ReadNumber(const std::string& text, size_t& at, int64_t& value) {
  const size_t start = at;
  value = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
    value = value * 10 + (text[at] - '0');
    // Checked after each digit, so value stays below 10 * kMaxOptionNumber + 10 and cannot
    // overflow however long the text is; an accepted number also fits the 32-bit casts below.
    if (value > kMaxOptionNumber) return false;
    ++at;
  }
  return at > start;
}

// The two numbers must take up the whole text: "640x360" passes, "640x" and "640x360p" fail. A
// failure may leave a or b already changed, so callers pass locals.
bool ReadPair(const std::string& text, char separator, int64_t& a, int64_t& b) {
  size_t at = 0;
  return ReadNumber(text, at, a) && at < text.size() && text[at++] == separator && ReadNumber(text, at, b) &&
         at == text.size();
}

}  // namespace

bool ParseSize(const std::string& text, uint32_t& width, uint32_t& height) {
  int64_t w = 0, h = 0;
  if (!ReadPair(text, 'x', w, h) || w == 0 || h == 0) return false;
  width = uint32_t(w);
  height = uint32_t(h);
  return true;
}

// Zero is accepted here, but a sign is not: "-8,0" fails at its first character.
bool ParsePosition(const std::string& text, int32_t& x, int32_t& y) {
  int64_t a = 0, b = 0;
  if (!ReadPair(text, ',', a, b)) return false;
  x = int32_t(a);
  y = int32_t(b);
  return true;
}

// "3,7-9" gives {3,3} and {7,9}, in the order typed, overlaps kept. Empty text or a trailing comma
// fails in ReadNumber, so success means at least one range; InFrameList takes an empty list as
// every frame.
bool ParseFrameList(const std::string& text, std::vector<FrameRange>& ranges) {
  ranges.clear();
  size_t at = 0;
  for (;;) {
    FrameRange range{0, 0};
    if (!ReadNumber(text, at, range.first) || range.first < 1) return false;
    range.last = range.first;
    if (at < text.size() && text[at] == '-') {
      ++at;
      if (!ReadNumber(text, at, range.last) || range.last < range.first) return false;
    }
    ranges.push_back(range);
    if (at == text.size()) return true;
    if (text[at++] != ',') return false;
  }
}

bool InFrameList(const std::vector<FrameRange>& ranges, int64_t frame) {
  if (ranges.empty()) return true;
  for (const FrameRange& range : ranges)
    if (frame >= range.first && frame <= range.last) return true;
  return false;
}

// Joins runs of consecutive numbers: {1,2,3,7} gives "1-3, 7". Nothing is sorted here, so only
// neighbours in ascending order are joined.
std::string NumberList(const std::vector<uint32_t>& numbers) {
  std::string text;
  for (size_t i = 0; i < numbers.size();) {
    size_t last = i;
    while (last + 1 < numbers.size() && numbers[last + 1] == numbers[last] + 1) ++last;
    text += (text.empty() ? "" : ", ") + std::to_string(numbers[i]);
    if (last > i) text += "-" + std::to_string(numbers[last]);
    i = last + 1;
  }
  return text;
}

}  // namespace zamo::zamopreview
