// TEMPORARY stand-in until the shared code-page detection is merged.
#pragma once
#include <string>

#include "code_pages.h"
inline const CodePage* DetectCodePage(const std::string&) { return nullptr; }
inline const CodePage* CodePageCovering(const std::u32string& text) {
  for (char32_t c : text)
    if (c > 0xFF) return nullptr;
  return FindCodePage("windows-1252");
}
