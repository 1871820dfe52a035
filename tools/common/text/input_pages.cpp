// Lookup and decoding over the generated tables of the pages the tools only
// read.
#include "input_pages.h"

#include <string.h>

#include <algorithm>
#include <string>

#include "input_page_tables.h"
#include "utf8.h"

namespace zamo {

namespace {

const size_t kInputPageTotal = sizeof kInputPageList / sizeof kInputPageList[0];

// The other names of pages, as uchardet, glibc and editors give them.
struct PageAlias {
  const char* alias;
  const char* name;
};
const PageAlias kAliases[] = {
    {"sjis", "shift_jis"}, {"shift-jis", "shift_jis"}, {"cp932", "shift_jis"},     {"windows-31j", "shift_jis"},
    {"gb2312", "gb18030"}, {"gbk", "gb18030"},         {"cp936", "gb18030"},       {"cp950", "big5"},
    {"cp949", "euc-kr"},   {"uhc", "euc-kr"},          {"tis-620", "iso-8859-11"},
};

// GB18030's four-byte sequences: a first and third byte from 0x81 to 0xFE,
// a second and fourth from 0x30 to 0x39.
const unsigned char kFirstFourByteDigit = 0x30, kLastFourByteDigit = 0x39;
const unsigned char kFirstFourByteLead = 0x81, kLastFourByteLead = 0xFE;
const uint32_t kFourByteDigits = 10, kFourByteLeads = 126;
const size_t kFourByteLength = 4;
const unsigned char kFirstNonAsciiByte = 0x80;

bool SameIgnoringCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    char x = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a - 'A' + 'a') : *a;
    char y = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b - 'A' + 'a') : *b;
    if (x != y) return false;
  }
  return *a == *b;
}

const CodePage* FindInputOnlyPage(const char* name) {
  for (size_t i = 0; i < kInputPageTotal; ++i) {
    if (SameIgnoringCase(name, kInputPageList[i]->page.name)) return &kInputPageList[i]->page;
  }
  return nullptr;
}

const InputCodePage* InputPageOf(const CodePage& page) {
  for (size_t i = 0; i < kInputPageTotal; ++i) {
    if (&kInputPageList[i]->page == &page) return kInputPageList[i];
  }
  return nullptr;
}

// The character of the sequence `prefix` + `trail`, kNoCharacter where the
// page has none.
uint16_t RowCharacter(const InputCodePage& page, uint16_t prefix, unsigned char trail) {
  const MultiByteRow* end = page.rows + page.row_count;
  const MultiByteRow* row =
      std::lower_bound(page.rows, end, prefix, [](const MultiByteRow& r, uint16_t p) { return r.prefix < p; });
  if (row == end || row->prefix != prefix || trail < row->first_trail || trail > row->last_trail) return kNoCharacter;
  return page.cells[row->first_cell + (trail - row->first_trail)];
}

bool IsFourByteDigit(unsigned char byte) { return byte >= kFirstFourByteDigit && byte <= kLastFourByteDigit; }
bool IsFourByteLead(unsigned char byte) { return byte >= kFirstFourByteLead && byte <= kLastFourByteLead; }

// The character of GB18030's four-byte sequence at bytes[at], kNoCharacter
// where its runs hold none.
uint16_t FourByteCharacter(const InputCodePage& page, std::string_view bytes, size_t at) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
  const uint32_t index =
      ((uint32_t(byte(0) - kFirstFourByteLead) * kFourByteDigits + (byte(1) - kFirstFourByteDigit)) * kFourByteLeads +
       (byte(2) - kFirstFourByteLead)) *
          kFourByteDigits +
      (byte(3) - kFirstFourByteDigit);
  const FourByteRun* end = page.four_byte_runs + page.four_byte_run_count;
  const FourByteRun* run = std::upper_bound(page.four_byte_runs, end, index,
                                            [](uint32_t i, const FourByteRun& r) { return i < r.first_index; });
  if (run == page.four_byte_runs) return kNoCharacter;
  --run;
  if (index - run->first_index >= run->count) return kNoCharacter;
  return static_cast<uint16_t>(run->first_character + (index - run->first_index));
}

}  // namespace

const CodePage* FindInputCodePage(const char* name) {
  if (!name) return nullptr;
  if (const CodePage* page = FindCodePage(name)) return page;
  if (const CodePage* page = FindInputOnlyPage(name)) return page;
  for (const PageAlias& alias : kAliases) {
    if (SameIgnoringCase(name, alias.alias)) return FindInputOnlyPage(alias.name);
  }
  // Windows pages are often called by their number alone ("cp1256").
  if ((name[0] == 'c' || name[0] == 'C') && (name[1] == 'p' || name[1] == 'P'))
    return FindInputOnlyPage((std::string("windows-") + (name + 2)).c_str());
  return nullptr;
}

bool IsInputOnlyPage(const CodePage& page) { return InputPageOf(page) != nullptr; }

size_t InputOnlyPageCount() { return kInputPageTotal; }

const CodePage& InputOnlyPageAt(size_t index) { return kInputPageList[index]->page; }

const char* InputCodePageNames() {
  static std::string names;
  if (names.empty()) {
    names = CodePageNames();
    for (size_t i = 0; i < kInputPageTotal; ++i) names += std::string(", ") + kInputPageList[i]->page.name;
  }
  return names.c_str();
}

bool IsMultiBytePage(const CodePage& page) {
  const InputCodePage* input = InputPageOf(page);
  return input && input->rows;
}

size_t DecodeInPageAt(const CodePage& page, std::string_view bytes, size_t at, char32_t* character) {
  const unsigned char lead = static_cast<unsigned char>(bytes[at]);
  const uint16_t single = page.to_unicode[lead];
  const InputCodePage* input = single == kNoCharacter ? InputPageOf(page) : nullptr;
  if (!input || !input->rows) {
    *character = single == kNoCharacter ? kUndecodable : char32_t(single);
    return 1;
  }
  const size_t left = bytes.size() - at;
  auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
  uint16_t c = kNoCharacter;
  size_t length = 0;
  if (input->four_byte_runs && left >= kFourByteLength && IsFourByteDigit(byte(1)) && IsFourByteLead(byte(2)) &&
      IsFourByteDigit(byte(3)) && IsFourByteLead(lead)) {
    c = FourByteCharacter(*input, bytes, at);
    length = kFourByteLength;
  }
  if (length != kFourByteLength && left >= 3) {
    c = RowCharacter(*input, static_cast<uint16_t>(lead << 8 | byte(1)), byte(2));
    length = 3;
  }
  if (length != kFourByteLength && c == kNoCharacter && left >= 2) {
    c = RowCharacter(*input, lead, byte(1));
    length = 2;
  }
  if (c != kNoCharacter) {
    *character = c;
    return length;
  }
  *character = kUndecodable;
  // A four-byte sequence of the right form stands for no character as a whole.
  if (length == kFourByteLength) return kFourByteLength;
  return left >= 2 && byte(1) >= kFirstNonAsciiByte ? 2 : 1;
}

}  // namespace zamo
