// Encoding through a per-page reverse table and the generated
// transliteration tables.
#include "transliteration.h"

#include <stdint.h>

#include <algorithm>

#include "tools/common/text/generated/transliteration_tables.h"
#include "utf8.h"

namespace zamo {

namespace {

const char kQuestionMarkText[] = "?";
const char32_t kFirstNonAscii = 0x80;
const size_t kBytesPerPage = 256;
const size_t kBasicPlaneCharacters = 0x10000;

// Where `page` stands in the list of known pages, or -1 for a page of the
// caller's own making.
int PageIndex(const CodePage& page) {
  for (size_t i = 0; i < CodePageCount(); ++i) {
    if (&CodePageAt(i) == &page) return static_cast<int>(i);
  }
  return -1;
}

// Every character of the Basic Multilingual Plane, where all characters of
// these pages lie, with the page's byte for it or -1; where several bytes
// stand for one character the lowest is given. Made once per page in use
// (128 KiB each), as a text of millions of characters looks each one up.
const std::vector<int16_t>& ReverseTable(const CodePage& page, size_t index) {
  static std::vector<std::vector<int16_t>> tables(sizeof kTransliterationList / sizeof kTransliterationList[0]);
  std::vector<int16_t>& table = tables[index];
  if (table.empty()) {
    table.assign(kBasicPlaneCharacters, -1);
    for (size_t byte = kBytesPerPage; byte-- > 0;) {
      if (page.to_unicode[byte] != kNoCharacter) table[page.to_unicode[byte]] = int16_t(byte);
    }
  }
  return table;
}

int ByteInPage(const CodePage& page, int index, char32_t character) {
  if (character < kFirstNonAscii && page.to_unicode[character] == character) return int(character);
  if (character >= kNoCharacter) return -1;
  // A page of the caller's own making is searched through.
  return index < 0 ? EncodeInCodePage(page, character) : ReverseTable(page, size_t(index))[character];
}

const char* FormInPage(int index, char32_t character) {
  if (index < 0 || character >= kNoCharacter) return nullptr;
  const TransliterationTable& table = kTransliterationList[index];
  const Transliteration* end = table.entries + table.count;
  const Transliteration* found = std::lower_bound(table.entries, end, character,
                                                  [](const Transliteration& t, char32_t c) { return t.character < c; });
  return found != end && found->character == character ? found->bytes : nullptr;
}

}  // namespace

int FastEncodeInCodePage(const CodePage& page, char32_t character) {
  return ByteInPage(page, PageIndex(page), character);
}

const char* TransliterationOf(const CodePage& page, char32_t character) {
  return FormInPage(PageIndex(page), character);
}

bool EncodeForCodePage(const std::u32string& text, const CodePage& page, std::string& out,
                       std::vector<Replacement>& replacements) {
  const int index = PageIndex(page);
  bool nothing_lost = true;
  for (size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    const int byte = c == kUndecodable ? -1 : ByteInPage(page, index, c);
    if (byte >= 0) {
      out += static_cast<char>(byte);
      continue;
    }
    const char* form = c == kUndecodable ? nullptr : FormInPage(index, c);
    if (form) {
      out += form;
      replacements.push_back({i, c, kTransliterated, form});
    } else {
      out += kQuestionMarkText;
      replacements.push_back({i, c, kQuestionMark, kQuestionMarkText});
      nothing_lost = false;
    }
  }
  return nothing_lost;
}

const CodePage* CodePageCovering(const std::u32string& text) {
  static const char* const kPreference[] = {"windows-1252", "windows-1250", "windows-1251",
                                            "windows-1253", "windows-1254", "windows-1257"};
  // Each page's verdict is kept as the text is read once.
  const size_t kPages = sizeof kPreference / sizeof kPreference[0];
  const CodePage* pages[kPages];
  bool covers[kPages];
  for (size_t i = 0; i < kPages; ++i) {
    pages[i] = FindCodePage(kPreference[i]);
    covers[i] = true;
  }
  size_t remaining = kPages;
  for (char32_t c : text) {
    if (c < kFirstNonAscii || c == kUndecodable) continue;
    for (size_t i = 0; i < kPages; ++i) {
      if (covers[i] && FastEncodeInCodePage(*pages[i], c) < 0) {
        covers[i] = false;
        if (--remaining == 0) return nullptr;
      }
    }
  }
  for (size_t i = 0; i < kPages; ++i) {
    if (covers[i]) return pages[i];
  }
  return nullptr;
}

}  // namespace zamo
