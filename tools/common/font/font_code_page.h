// The code page a font made by subfont was made for, as the font itself
// records it: a name record of the font's own and the OS/2 code-page bit.
// subfont writes the record, and the checks read it back, so that a font
// made for one page is never taken for one of another.
#pragma once

#include <ft2build.h>
#include <stdint.h>

#include <string>
#include FT_FREETYPE_H

#include "tools/common/text/code_pages.h"

namespace zamo {

// The record: the first name ID at or above kFirstFontNameId that the font
// does not use, on the Windows platform, Unicode BMP, US English, holding
// kCodePageRecordPrefix and the page's name ("zamo codepage windows-1251").
const uint16_t kFirstFontNameId = 256;
const uint16_t kRecordPlatform = 3;      // Windows
const uint16_t kRecordEncoding = 1;      // Unicode BMP
const uint16_t kRecordLanguage = 0x409;  // US English
extern const char kCodePageRecordPrefix[];

// The text of the record for `page`.
std::string CodePageRecordText(const CodePage& page);

// The bit of OS/2 ulCodePageRange1 that stands for `page`, or -1 when the
// page has none.
int CodePageRangeBit(const CodePage& page);

// The page that the record of `face` names, or null when it has none (or
// names a page this build doesn't know).
const CodePage* RecordedCodePage(FT_Face face);

// The same for a font file's bytes; null also when they are no font.
const CodePage* RecordedCodePageOfFont(const std::string& font);

}  // namespace zamo
