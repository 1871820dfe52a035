// Names as Windows gives them to a program's narrow entry point: bytes of
// the ANSI code page, which the platform converts to UTF-8 by way of UTF-16.
#include <windows.h>

#include "subcheck.h"

std::string PlatformTextToUtf8(const std::string& text) {
  if (text.empty()) return text;
  // Bytes that are no character of the ANSI code page become U+FFFD here,
  // the platform's own default for them.
  int wide_length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (wide_length <= 0) return "\xEF\xBF\xBD";
  std::wstring wide(static_cast<size_t>(wide_length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], wide_length);
  int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_length, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return "\xEF\xBF\xBD";
  std::string out(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_length, &out[0], length, nullptr, nullptr);
  return out;
}
