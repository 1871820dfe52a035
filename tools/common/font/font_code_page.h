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
// The same, false when the bytes are no font FreeType opens.
bool RecordedCodePageOfFontFile(const std::string& font, const CodePage*& page);

// What the tools write and check text in when neither --codepage nor the
// font names a page: the shipped font's, whose bytes are their own
// characters.
extern const char kUnrecordedFontCodePage[];

// The page a tool takes for the text: `given` (--codepage), else the one
// `font_page` records, else kUnrecordedFontCodePage.
const CodePage* ChosenCodePage(const CodePage* given, const CodePage* font_page);

// The warning of a --codepage `given` that is not the page `font_page` of
// the font `font` (as the message names it) records, in every tool's words
// alike; empty when they agree or either is missing. The overlay draws each
// byte as the font's character of that code, so text in another page shows
// as other letters.
std::string CodePageDisagreement(const std::string& font, const CodePage* font_page, const CodePage* given);

}  // namespace zamo
