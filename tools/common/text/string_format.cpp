/*
 * Builds printf-style text in two passes, one to measure and one to write, and uses it to spell
 * out control bytes.
 */
#include "string_format.h"

#include <stdio.h>

namespace zamo {

std::string StringFormatList(const char* format, va_list args) {
  // The measuring pass uses up `args`, so the writing pass needs its own copy, taken beforehand.
  va_list again;
  va_copy(again, args);
  const int length = vsnprintf(nullptr, 0, format, args);
  std::string text;
  // A negative length is a formatting error; it leaves the text empty, as zero does.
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

std::string EscapeControlBytes(const std::string& bytes) {
  const unsigned char kDelete = 0x7F, kC1Lead = 0xC2, kFirstC1Trail = 0x80, kLastC1Trail = 0x9F;
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    // Past the end this is 0, which is no C1 trail, so a final 0xC2 is kept.
    const unsigned char next = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
    if (c == kC1Lead && next >= kFirstC1Trail && next <= kLastC1Trail) {
      out += StringFormat("\\x%02X\\x%02X", c, next);
      ++i;
    } else if (c < 0x20 || c == kDelete) {
      out += StringFormat("\\x%02X", c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace zamo
