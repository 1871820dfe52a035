// The tools' one printf-style string builder.
#pragma once

#include <stdarg.h>

#include <string>

namespace zamo {

// The text that printf would print for `format` and its arguments, of any
// length. An empty string when the format cannot be applied.
std::string StringFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The same for the arguments of a caller's own variadic function.
std::string StringFormatList(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

// `bytes` made safe for one line of a message on a terminal: each control
// byte (below 0x20, and 0x7F) as \xNN, and so each byte of a C1 control in
// UTF-8 (0xC2 0x80 to 0xC2 0x9F, as \xC2\x9B): what a file holds can neither
// break the line nor steer the terminal. Every other byte is kept.
std::string EscapeControlBytes(const std::string& bytes);

}  // namespace zamo
