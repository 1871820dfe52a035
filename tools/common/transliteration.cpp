// Encoding through a per-page reverse table and the generated
// transliteration tables.
#include "transliteration.h"

#include <stdint.h>

#include <algorithm>

#include "text_decode.h"
#include "transliteration_tables.h"

namespace {

// Turns Unicode text into the bytes of one code page, character by character: the page's own byte
// first, then a generated substitute text, then a question mark. The page's byte is found by
// binary search in a reverse of its byte table, which is built on first need and kept in static
// storage. Substitutes are found by the page's index, so a page outside the known list has none.
const char kQuestionMarkText[] = "?";
const char32_t kFirstNonAscii = 0x80;
const size_t kBytesPerPage = 256;

// Where `page` stands in the list of known pages, or -1 for a page of the
// caller's own making.
int PageIndex(const CodePage& page) {
  for (size_t i = 0; i < CodePageCount(); ++i) {
    // Compares addresses, not contents: a copy of a known page counts as the caller's own.
    if (&CodePageAt(i) == &page) return static_cast<int>(i);
  }
  return -1;
}

struct CharacterByte {
  uint16_t character;
  uint8_t byte;
  bool operator<(const CharacterByte& other) const {
    return character != other.character ? character < other.character : byte < other.byte;
  }
};

// The page's characters with their bytes, sorted by character (the lowest
// byte first where several stand for one); made once per page.
const std::vector<CharacterByte>& ReverseTable(const CodePage& page, int index) {
  static std::vector<std::vector<CharacterByte>> tables(sizeof kTransliterationList / sizeof kTransliterationList[0]);
  static std::vector<CharacterByte> own;
  std::vector<CharacterByte>& table = index >= 0 ? tables[size_t(index)] : own;
  // The callers' own pages share one table, refilled on every call, so a reference to it holds
  // only until the next such call.
  if (index < 0 || table.empty()) {
    table.clear();
    for (size_t byte = 0; byte < kBytesPerPage; ++byte) {
      if (page.to_unicode[byte] != kNoCharacter) table.push_back({page.to_unicode[byte], uint8_t(byte)});
    }
    std::sort(table.begin(), table.end());
  }
  return table;
}

}  // namespace

int FastEncodeInCodePage(const CodePage& page, char32_t character) {
  if (character < kFirstNonAscii && page.to_unicode[character] == character) return int(character);
  // Keeps the marker for undefined bytes from matching, and larger values from being cut to 16
  // bits below.
  if (character >= kNoCharacter) return -1;
  const std::vector<CharacterByte>& table = ReverseTable(page, PageIndex(page));
  // Byte 0 sorts before every entry of the same character, so the search lands on its lowest byte.
  const CharacterByte key{uint16_t(character), 0};
  const auto found = std::lower_bound(table.begin(), table.end(), key);
  return found != table.end() && found->character == character ? found->byte : -1;
}

const char* TransliterationOf(const CodePage& page, char32_t character) {
  const int index = PageIndex(page);
  if (index < 0 || character >= kNoCharacter) return nullptr;
  // The list must keep the order of CodePageAt, since both share this index.
  const TransliterationTable& table = kTransliterationList[index];
  const Transliteration* end = table.entries + table.count;
  const Transliteration* found = std::lower_bound(
      table.entries, end, character, [](const Transliteration& t, char32_t c) { return t.character < c; });
  return found != end && found->character == character ? found->bytes : nullptr;
}

bool EncodeForCodePage(const std::u32string& text, const CodePage& page, std::string& out,
                       std::vector<Replacement>& replacements) {
  bool nothing_lost = true;
  for (size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    const int byte = c == kUndecodable ? -1 : FastEncodeInCodePage(page, c);
    if (byte >= 0) {
      out += static_cast<char>(byte);
      continue;
    }
    const char* form = c == kUndecodable ? nullptr : TransliterationOf(page, c);
    if (form) {
      out += form;
      // The position counts characters of `text`, not bytes of `out`, which drift apart once a
      // form is longer than one byte.
      replacements.push_back({i, c, kTransliterated, form});
    } else {
      out += kQuestionMarkText;
      replacements.push_back({i, c, kQuestionMark, kQuestionMarkText});
      nothing_lost = false;
    }
  }
  return nothing_lost;
}
