// What the format readers share: walking a text's lines, and reading the
// numbers and clock times the formats are made of.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <string_view>

namespace zamo {

// The lines of a decoded text, numbered from 1: the one line splitter of
// every reader. LF, CR LF and CR alone (old Mac files) each end a line and
// are not part of it; CR CR LF is an empty line between two ends.
struct LineCursor {
  const std::string& text;
  size_t at = 0;
  uint32_t number = 0;
  size_t line_begin = 0;  // offset of the line Next gave last

  explicit LineCursor(const std::string& t) : text(t) {}
  bool Next(std::string_view& line);
};

inline bool IsBlankChar(char c) { return c == ' ' || c == '\t'; }
bool IsBlankLine(std::string_view line);
// The first offset from `at` on that holds no blank.
size_t SkipBlanks(std::string_view text, size_t at);
std::string_view TrimBlanks(std::string_view text);

// An unsigned decimal of min_digits to max_digits digits at `at`, which it
// passes; false (and `at` unchanged) when there is none.
bool ReadDigits(std::string_view text, size_t& at, size_t min_digits, size_t max_digits, int64_t& value);

// Whether text[at] is `c`; passes it when it is.
bool Expect(std::string_view text, size_t& at, char c);

// A clock time "H:MM:SS" followed by a fraction of a second, as one format
// writes it.
struct ClockForm {
  size_t max_hour_digits;
  bool hours_optional;         // "MM:SS" also (WebVTT)
  const char* fraction_marks;  // what may stand before the fraction; "" for none
  size_t min_fraction_digits, max_fraction_digits;
};

enum ClockResult { kNoClock, kClockRead, kClockOutOfRange };

// Reads a clock time at `at` into milliseconds. kClockOutOfRange: the form
// is there, but minutes or seconds are above 59; `at` is passed either way
// unless the result is kNoClock.
ClockResult ReadClock(std::string_view text, size_t& at, const ClockForm& form, int64_t& milliseconds);

// Two clock times at `at` with `separator` ("-->", ",") and any blanks
// between them: kClockRead when both are read and in range.
ClockResult ReadClockRange(std::string_view text, size_t& at, const ClockForm& form, std::string_view separator,
                           int64_t& start, int64_t& end);

// The offset of the first line for which `shows` is true, or npos.
size_t FirstLineWhere(const std::string& text, bool (*shows)(std::string_view line));

}  // namespace zamo
