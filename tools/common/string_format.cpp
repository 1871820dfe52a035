/*
 * Formats printf-style text in two passes: the first measures it, the second fills a string of
 * that length.
 */
#include "string_format.h"

#include <stdio.h>

std::string StringFormatList(const char* format, va_list args) {
  va_list again;
  // Measuring uses up `args`, so the writing pass needs its own copy.
  va_copy(again, args);
  const int length = vsnprintf(nullptr, 0, format, args);
  std::string text;
  // A formatting error gives a negative length and so an empty string.
  if (length > 0) {
    text.resize(static_cast<size_t>(length));
    // The string's own terminator takes the formatter's last byte.
    vsnprintf(&text[0], text.size() + 1, format, again);
  }
  va_end(again);
  return text;
}

std::string StringFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = StringFormatList(format, args);
  va_end(args);
  return text;
}
