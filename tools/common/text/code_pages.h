// The 8-bit code pages that the authoring tools know: for each, the Unicode
// character that every byte stands for. The tables are generated from the
// platform's converters (see generated/) and committed, so the tools
// need no converter at run time.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

namespace zamo {

// Marks a byte that its code page leaves undefined. Every character of these
// code pages lies in the Basic Multilingual Plane, and U+FFFF is none of them.
enum : uint16_t { kNoCharacter = 0xFFFF };

struct CodePage {
  const char* name;          // lower case, as the --codepage options take it
  const char* script;        // for messages: "Central European", "Cyrillic"
  const char* windows_page;  // the Windows page of the same script; null for a Windows page
  uint16_t to_unicode[256];  // byte -> character, or kNoCharacter
};

// The code page called `name`, letter case ignored; "cp1250" and the like are
// taken for "windows-1250". Null when there is none of that name.
const CodePage* FindCodePage(const char* name);

// All known code pages, in a fixed order (for usage texts and tests).
size_t CodePageCount();
const CodePage& CodePageAt(size_t index);

// The names of all code pages, separated by ", ".
const char* CodePageNames();

// The byte that stands for `character` in `page`, or -1 when no byte does.
// Where several bytes stand for one character the lowest is given.
int EncodeInCodePage(const CodePage& page, uint32_t character);

// Whether a character is a C0 or C1 control (U+0000..U+001F, U+007F..U+009F):
// a code that no font needs to draw.
bool IsControlCharacter(uint32_t character);

}  // namespace zamo
