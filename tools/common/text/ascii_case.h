// Letter case of ASCII alone, as the keywords and extensions of file formats
// take it: A to Z against a to z, every other byte as it is, whatever the
// locale. The C library's tolower follows the locale, in which a byte beyond
// ASCII may be a letter of one 8-bit page; these never look at one.
#pragma once

#include <string>
#include <string_view>

namespace zamo {

inline char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// `text` with each of A to Z lowered.
std::string AsciiLower(std::string_view text);

// Whether `text` is `word`, or begins or ends with it, ASCII letter case ignored.
bool EqualsNoCase(std::string_view text, std::string_view word);
bool StartsWithNoCase(std::string_view text, std::string_view word);
bool EndsWithNoCase(std::string_view text, std::string_view word);

}  // namespace zamo
