// The tools' one printf-style string builder.
#pragma once

#include <stdarg.h>

#include <string>

// The text that printf would print for `format` and its arguments, of any
// length. An empty string when the format cannot be applied.
std::string StringFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The same for the arguments of a caller's own variadic function.
std::string StringFormatList(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
