/*
 * Splits decoded text into lines and takes digits, single characters and clock times out of them.
 * The reading functions share one convention: the offset comes in by reference and moves past what
 * was matched, so calls can be chained and the first mismatch ends the chain. Clock times are
 * built from the digit and character readers, and a range from two clock times. Lines are views
 * into the caller's string, which must outlive them.
 */
#include "format_lines.h"

namespace zamo {

bool LineCursor::Next(std::string_view& line) {
  if (at >= text.size()) return false;
  size_t end = text.find_first_of("\r\n", at);
  if (end == std::string::npos) end = text.size();
  line_begin = at;
  line = std::string_view(text).substr(at, end - at);
  // At the end of the text this leaves `at` one past the size, which the test at the top accepts
  // as finished. A final line end therefore gives no extra empty line.
  at = end + 1;
  if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++at;
  ++number;
  return true;
}

bool IsBlankLine(std::string_view line) {
  for (char c : line) {
    if (!IsBlankChar(c)) return false;
  }
  return true;
}

size_t SkipBlanks(std::string_view text, size_t at) {
  while (at < text.size() && IsBlankChar(text[at])) ++at;
  return at;
}

std::string_view TrimBlanks(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsBlankChar(text[begin])) ++begin;
  while (end > begin && IsBlankChar(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

bool ReadDigits(std::string_view text, size_t& at, size_t min_digits, size_t max_digits, int64_t& value) {
  size_t digits = 0;
  int64_t number = 0;
  while (at + digits < text.size() && digits < max_digits && text[at + digits] >= '0' && text[at + digits] <= '9') {
    number = number * 10 + (text[at + digits] - '0');
    ++digits;
  }
  // The second test refuses an empty run even when min_digits is 0. Digits beyond max_digits stay
  // unread, for the caller's next check to meet.
  if (digits < min_digits || digits == 0) return false;
  at += digits;
  value = number;
  return true;
}

bool Expect(std::string_view text, size_t& at, char c) {
  if (at >= text.size() || text[at] != c) return false;
  ++at;
  return true;
}

ClockResult ReadClock(std::string_view text, size_t& at, const ClockForm& form, int64_t& milliseconds) {
  const int64_t kSecondsPerMinute = 60, kMillisecondsPerSecond = 1000;
  // Work on a copy, so that every kNoClock return leaves `at` where it was.
  size_t p = at;
  int64_t first, second, third = 0, fraction = 0;
  if (!ReadDigits(text, p, 1, form.max_hour_digits, first)) return kNoClock;
  const size_t first_digits = p - at;
  if (!Expect(text, p, ':') || !ReadDigits(text, p, 1, 2, second)) return kNoClock;
  int64_t hours, minutes, seconds;
  if (Expect(text, p, ':')) {
    if (!ReadDigits(text, p, 1, 2, third)) return kNoClock;
    hours = first, minutes = second, seconds = third;
  } else {
    // max_hour_digits may have let in three digits, too many once the first number turns out to be
    // minutes.
    if (!form.hours_optional || first_digits > 2) return kNoClock;
    hours = 0, minutes = first, seconds = second;
  }
  size_t fraction_digits = 0;
  if (form.fraction_marks[0] != '\0') {
    if (p >= text.size()) return kNoClock;
    bool marked = false;
    for (const char* m = form.fraction_marks; *m; ++m) marked |= text[p] == *m;
    if (!marked) return kNoClock;
    const size_t begin = ++p;
    if (!ReadDigits(text, p, form.min_fraction_digits, form.max_fraction_digits, fraction)) return kNoClock;
    fraction_digits = p - begin;
  }
  // Scale to milliseconds: ",5" becomes 500 and ",05" becomes 50. This needs forms that allow at
  // most three fraction digits.
  for (; fraction_digits < 3; ++fraction_digits) fraction *= 10;
  // Set before the range check, so a caller can read on after a clock that is out of range.
  at = p;
  if (minutes >= kSecondsPerMinute || seconds >= kSecondsPerMinute) return kClockOutOfRange;
  milliseconds =
      ((hours * kSecondsPerMinute + minutes) * kSecondsPerMinute + seconds) * kMillisecondsPerSecond + fraction;
  return kClockRead;
}

ClockResult ReadClockRange(std::string_view text, size_t& at, const ClockForm& form, std::string_view separator,
                           int64_t& start, int64_t& end) {
  const ClockResult first = ReadClock(text, at, form, start);
  // An out-of-range first time doesn't stop here: the separator and second time must still show
  // that the line has the form.
  if (first == kNoClock) return kNoClock;
  at = SkipBlanks(text, at);
  if (text.compare(at, separator.size(), separator) != 0) return kNoClock;
  at = SkipBlanks(text, at + separator.size());
  const ClockResult second = ReadClock(text, at, form, end);
  if (second == kNoClock) return kNoClock;
  return first == kClockRead && second == kClockRead ? kClockRead : kClockOutOfRange;
}

size_t FirstLineWhere(const std::string& text, bool (*shows)(std::string_view line)) {
  LineCursor lines(text);
  std::string_view line;
  while (lines.Next(line)) {
    // lines.at is already past this line, so its recorded beginning is returned.
    if (shows(line)) return lines.line_begin;
  }
  return std::string::npos;
}

}  // namespace zamo
