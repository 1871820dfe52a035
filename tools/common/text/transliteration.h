// The encode stage of every tool: characters into the bytes of an 8-bit
// code page, a readable form where the page lacks a character (from glibc's
// iconv //TRANSLIT, committed in transliteration_tables.h), "?" where none.
#pragma once

#include <stddef.h>

#include <string>
#include <vector>

#include "code_pages.h"

namespace zamo {

enum ReplacementKind {
  kTransliterated = 0,  // written in a readable form: "…" as "...", "ł" as "l"
  kQuestionMark = 1,    // no form the page can write: "?" instead
};

// A character that its page could not write as itself.
struct Replacement {
  size_t index;        // in the text
  char32_t character;  // kUndecodable for what the input's own page left undefined
  ReplacementKind kind;
  std::string bytes;  // what was written instead, in the page
};

// Appends `text` to `out` in `page`, and one Replacement for each character
// that was not written as itself. True when no character became "?".
bool EncodeForCodePage(const std::u32string& text, const CodePage& page, std::string& out,
                       std::vector<Replacement>& replacements);

// The readable form of `character` in `page` when the page lacks it, or null.
const char* TransliterationOf(const CodePage& page, char32_t character);

// The byte of `character` in `page`, or -1 when the page lacks it: as
// EncodeInCodePage, for every character of a long text.
int FastEncodeInCodePage(const CodePage& page, char32_t character);

// The Windows code page that writes every character of `text` beyond ASCII,
// or null when none does (CJK, emoji, or scripts mixed beyond one page).
// Where several do, the first of windows-1252 (Western European), -1250
// (Central European), -1251 (Cyrillic), -1253 (Greek), -1254 (Turkish) and
// -1257 (Baltic) is taken: Western first, as text that all of these write
// (German, say) is most often Western; then Central European before the
// Turkish and Baltic pages, which share some of its letters. The page's
// `script` describes it for messages.
const CodePage* CodePageCovering(const std::u32string& text);

}  // namespace zamo
