// Stage 2, encode: a cue's text, UTF-8 without markup, in the output code
// page.
#include <algorithm>
#include <utility>
#include <vector>

#include "stages.h"
#include "utf8.h"

namespace {

const char kQuestionMark = '?';
const char32_t kReplacement = 0xFFFD;

// The bytes of one code page by character, sorted, so that a character's
// byte is found without going through all 256.
struct ReverseTable {
  const CodePage* page = nullptr;
  std::vector<std::pair<uint32_t, int>> entries;
};

int ByteFor(const CodePage& page, char32_t c) {
  if (c < 0x80 && page.to_unicode[c] == c) return static_cast<int>(c);
  static ReverseTable table;
  if (table.page != &page) {
    table.entries.clear();
    for (int byte = 0; byte < 256; ++byte) {
      if (page.to_unicode[byte] != kNoCharacter) table.entries.push_back({page.to_unicode[byte], byte});
    }
    // Where bytes share a character, the lowest comes first.
    std::sort(table.entries.begin(), table.entries.end());
    table.page = &page;
  }
  auto found = std::lower_bound(table.entries.begin(), table.entries.end(), std::make_pair(uint32_t(c), -1));
  return found != table.entries.end() && found->first == c ? found->second : -1;
}

}  // namespace

void Encode(std::string_view utf8, const InputText& decoded, const CodePage& output_page, uint32_t line,
            Report& report, std::string& out) {
  const std::string bytes(utf8);
  for (size_t at = 0; at < bytes.size();) {
    char32_t c;
    const size_t length = DecodeUtf8At(bytes, at, &c);
    at += length ? length : 1;
    if (length == 0) c = kReplacement;
    if (c == U'\t') c = U' ';
    if (c == kReplacement && decoded.page) {
      Change(report, kCharacterReplaced, line, "a byte that %s leaves undefined written as ?", decoded.page->name);
      out += kQuestionMark;
      continue;
    }
    const int byte = IsControlCharacter(c) ? -1 : ByteFor(output_page, c);
    if (byte < 0) {
      Change(report, kCharacterReplaced, line, "U+%04X is not in %s; written as ?", static_cast<unsigned>(c),
             output_page.name);
      out += kQuestionMark;
    } else {
      out += static_cast<char>(byte);
    }
  }
}
