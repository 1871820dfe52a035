// Reading the code-page record back through FreeType's own reading of the
// name table, so that the checks see what the overlay's FreeType sees.
#include "font_code_page.h"

#include <string.h>

#include FT_SFNT_NAMES_H

namespace zamo {

// Makes the text of a font's code-page record and finds that record again among the names FreeType
// reads. Writing and matching share this prefix, so a changed prefix leaves the records of older
// fonts unread. A font given as bytes is opened with a FreeType library and face that last for the
// one call. The page found is what the choice of page and the warning of a disagreement take as
// `font_page`, null when there is none.
const char kCodePageRecordPrefix[] = "zamo codepage ";
const char kUnrecordedFontCodePage[] = "iso-8859-1";

namespace {

// The Windows pages that OS/2 ulCodePageRange1 has a bit for, of those the
// overlay's text can be in.
struct RangeBit {
  const char* page;
  int bit;
};
const RangeBit kRangeBits[] = {{"windows-1252", 0}, {"windows-1250", 1}, {"windows-1251", 2},
                               {"windows-1253", 3}, {"windows-1254", 4}, {"windows-1257", 7}};

}  // namespace

std::string CodePageRecordText(const CodePage& page) { return std::string(kCodePageRecordPrefix) + page.name; }

int CodePageRangeBit(const CodePage& page) {
  // Names must match exactly, letter case included: windows-1257 gives 7, iso-8859-1 is not listed
  // and gives -1.
  for (const RangeBit& r : kRangeBits)
    if (strcmp(r.page, page.name) == 0) return r.bit;
  return -1;
}

const CodePage* RecordedCodePage(FT_Face face) {
  if (!face || !FT_IS_SFNT(face)) return nullptr;
  const size_t prefix = strlen(kCodePageRecordPrefix);
  const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
  for (FT_UInt i = 0; i < count; ++i) {
    FT_SfntName name;
    if (FT_Get_Sfnt_Name(face, i, &name) != 0) continue;
    if (name.platform_id != kRecordPlatform || name.encoding_id != kRecordEncoding ||
        name.language_id != kRecordLanguage || name.name_id < kFirstFontNameId)
      continue;
    // UTF-16BE; the record is ASCII, so any other character ends the match.
    std::string text;
    // An odd length can't be UTF-16, so the loop below is not entered and the record is passed
    // over.
    bool ascii = name.string_len % 2 == 0;
    for (FT_UInt k = 0; ascii && k + 1 < name.string_len; k += 2) {
      ascii = name.string[k] == 0 && name.string[k + 1] >= 0x20 && name.string[k + 1] < 0x7F;
      text += static_cast<char>(name.string[k + 1]);
    }
    if (!ascii || text.compare(0, prefix, kCodePageRecordPrefix) != 0) continue;
    // An unknown page name doesn't end the search: a later record may still name a known one.
    if (const CodePage* page = FindCodePage(text.c_str() + prefix)) return page;
  }
  return nullptr;
}

bool RecordedCodePageOfFontFile(const std::string& font, const CodePage*& page) {
  page = nullptr;
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return false;
  FT_Face face = nullptr;
  // FreeType reads the memory in place, without a copy, so `font` must stay unchanged until the
  // face is done.
  const bool opened = FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(font.data()),
                                         static_cast<FT_Long>(font.size()), 0, &face) == 0;
  if (opened) {
    page = RecordedCodePage(face);
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return opened;
}

const CodePage* RecordedCodePageOfFont(const std::string& font) {
  const CodePage* page = nullptr;
  // The result is dropped: `page` is null both for bytes that don't open and for a font without a
  // record.
  RecordedCodePageOfFontFile(font, page);
  return page;
}

const CodePage* ChosenCodePage(const CodePage* given, const CodePage* font_page) {
  if (given) return given;
  return font_page ? font_page : FindCodePage(kUnrecordedFontCodePage);
}

std::string CodePageDisagreement(const std::string& font, const CodePage* font_page, const CodePage* given) {
  // Pages are compared by address, not by name.
  if (!font_page || !given || font_page == given) return std::string();
  return font + " was made by subfont for " + font_page->name + ", but --codepage " + given->name +
         " was given: the overlay draws each byte of the text as the " + font_page->name +
         " character of that code, so text in " + given->name + " shows other letters; leave out --codepage (" +
         font_page->name + " is then taken from the font), or make the font with subfont --codepage " + given->name;
}

}  // namespace zamo
