// The one conversion between the tools' names, UTF-8, and the UTF-16 that
// the Windows wide calls take; for the Windows platform files and their test.
#pragma once

#include <string>

namespace zamo {

// `text` as UTF-16. False, with `wide` empty, when `text` is not UTF-8: a
// name that no file can have is never bent into the name of another.
bool Utf8ToUtf16(const char* text, std::wstring& wide);

// `wide` (terminated) as UTF-8; a lone surrogate, which no UTF-8 holds,
// becomes U+FFFD.
std::string Utf16ToUtf8(const wchar_t* wide);

}  // namespace zamo
