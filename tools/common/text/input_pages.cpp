// Lookup and decoding over the generated tables of the pages the tools only
// read.
#include "input_pages.h"

#include <string.h>

#include <algorithm>
#include <string>

#include "ascii_case.h"
#include "tools/common/text/generated/input_page_tables.h"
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
    {"sjis", "shift_jis"},
    {"shift-jis", "shift_jis"},
    {"cp932", "shift_jis"},
    {"windows-31j", "shift_jis"},
    {"gb2312", "gb18030"},
    {"gbk", "gb18030"},
    {"cp936", "gb18030"},
    {"cp950", "big5"},
    {"cp949", "euc-kr"},
    {"uhc", "euc-kr"},
    {"tis-620", "iso-8859-11"},
    {"iso2022jp", "iso-2022-jp"},
    {"csiso2022jp", "iso-2022-jp"},
    {"jis", "iso-2022-jp"},
};

// GB18030's four-byte sequences: a first and third byte from 0x81 to 0xFE,
// a second and fourth from 0x30 to 0x39.
const unsigned char kFirstFourByteDigit = 0x30, kLastFourByteDigit = 0x39;
const unsigned char kFirstFourByteLead = 0x81, kLastFourByteLead = 0xFE;
const uint32_t kFourByteDigits = 10, kFourByteLeads = 126;
const size_t kFourByteLength = 4;
const unsigned char kFirstNonAsciiByte = 0x80;

// ISO-2022-JP's one-byte characters are ASCII's; the rest it reads by its
// escape sequences' state.
constexpr CodePage MakeIso2022JpPage() {
  CodePage page{"iso-2022-jp", "Japanese", nullptr, {}};
  for (unsigned byte = 0; byte < 256; ++byte)
    page.to_unicode[byte] = static_cast<uint16_t>(byte < kFirstNonAsciiByte ? byte : unsigned(kNoCharacter));
  return page;
}
constexpr CodePage kIso2022Jp = MakeIso2022JpPage();

struct Iso2022JpEscape {
  const char* bytes;
  size_t length;
  Iso2022JpSet set;
  bool chooses;  // false: a sequence that leaves the set as it is
};
const Iso2022JpEscape kIso2022JpEscapes[] = {
    {"\x1B(B", 3, kIso2022JpAscii, true},
    {"\x1B(J", 3, kIso2022JpRoman, true},
    {"\x1B(I", 3, kIso2022JpKana, true},
    {"\x1B$@", 3, kIso2022Jp0208, true},
    {"\x1B$B", 3, kIso2022Jp0208, true},
    {"\x1B$(@", 4, kIso2022Jp0208, true},
    {"\x1B$(B", 4, kIso2022Jp0208, true},
    {"\x1B$(D", 4, kIso2022Jp0212, true},
    // Announces JIS X 0208's 1990 edition before its ESC $ B.
    {"\x1B&@", 3, kIso2022JpAscii, false},
};
const unsigned char kEscape = 0x1B;
// A two-byte set's bytes, and JIS X 0201's kana in their 7-bit form.
const unsigned char kFirstSetByte = 0x21, kLastSetByte = 0x7E, kLastKanaByte = 0x5F;
const char32_t kFirstHalfwidthKana = 0xFF61;
// JIS X 0201 Roman differs from ASCII in two bytes.
const unsigned char kRomanYenByte = 0x5C, kRomanOverlineByte = 0x7E;
const char32_t kYenSign = 0x00A5, kOverline = 0x203E;
// EUC-JP holds the same sets: JIS X 0208 as its bytes with the high bit set,
// JIS X 0212 after the byte 0x8F.
const unsigned char kEucHighBit = 0x80, kEuc0212Lead = 0x8F;

bool IsSetByte(unsigned char byte) { return byte >= kFirstSetByte && byte <= kLastSetByte; }

const CodePage* FindInputOnlyPage(const char* name) {
  for (size_t i = 0; i < kInputPageTotal; ++i) {
    if (EqualsNoCase(name, kInputPageList[i]->page.name)) return &kInputPageList[i]->page;
  }
  return EqualsNoCase(name, kIso2022Jp.name) ? &kIso2022Jp : nullptr;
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
    if (EqualsNoCase(name, alias.alias)) return FindInputOnlyPage(alias.name);
  }
  // Windows pages are often called by their number alone ("cp1256").
  if ((name[0] == 'c' || name[0] == 'C') && (name[1] == 'p' || name[1] == 'P'))
    return FindInputOnlyPage((std::string("windows-") + (name + 2)).c_str());
  return nullptr;
}

bool IsInputOnlyPage(const CodePage& page) { return InputPageOf(page) != nullptr || &page == &kIso2022Jp; }

// The generated pages, then ISO-2022-JP.
size_t InputOnlyPageCount() { return kInputPageTotal + 1; }

const CodePage& InputOnlyPageAt(size_t index) {
  return index < kInputPageTotal ? kInputPageList[index]->page : kIso2022Jp;
}

const char* InputCodePageNames() {
  static std::string names;
  if (names.empty()) {
    names = CodePageNames();
    for (size_t i = 0; i < InputOnlyPageCount(); ++i) names += std::string(", ") + InputOnlyPageAt(i).name;
  }
  return names.c_str();
}

const CodePage& Iso2022JpPage() { return kIso2022Jp; }

bool LooksIso2022Jp(std::string_view bytes) {
  for (unsigned char byte : bytes) {
    if (byte >= kFirstNonAsciiByte) return false;
  }
  for (const Iso2022JpEscape& escape : kIso2022JpEscapes) {
    const bool two_bytes = escape.set == kIso2022Jp0208 || escape.set == kIso2022Jp0212;
    if (two_bytes && bytes.find(std::string_view(escape.bytes, escape.length)) != std::string_view::npos) return true;
  }
  return false;
}

size_t DecodeIso2022JpAt(std::string_view bytes, size_t at, Iso2022JpSet* set, char32_t* character) {
  const unsigned char byte = static_cast<unsigned char>(bytes[at]);
  if (byte == kEscape) {
    for (const Iso2022JpEscape& escape : kIso2022JpEscapes) {
      if (bytes.compare(at, escape.length, escape.bytes, escape.length) != 0) continue;
      if (escape.chooses) *set = escape.set;
      *character = kSetChosen;
      return escape.length;
    }
  }
  *character = byte;
  if (byte >= kFirstNonAsciiByte) {
    *character = kUndecodable;
    return 1;
  }
  if (byte == '\n' || byte == '\r') {
    *set = kIso2022JpAscii;
    return 1;
  }
  switch (*set) {
    case kIso2022JpAscii: return 1;
    case kIso2022JpRoman:
      if (byte == kRomanYenByte) *character = kYenSign;
      if (byte == kRomanOverlineByte) *character = kOverline;
      return 1;
    case kIso2022JpKana:
      if (IsSetByte(byte))
        *character = byte <= kLastKanaByte ? kFirstHalfwidthKana + (byte - kFirstSetByte) : kUndecodable;
      return 1;
    case kIso2022Jp0208:
    case kIso2022Jp0212: break;
  }
  // A control or a space between the pairs is itself.
  if (!IsSetByte(byte)) return 1;
  if (at + 1 >= bytes.size() || !IsSetByte(static_cast<unsigned char>(bytes[at + 1]))) {
    *character = kUndecodable;
    return 1;
  }
  static const CodePage* const euc_jp = FindInputOnlyPage("euc-jp");
  char euc[3];
  size_t length = 0;
  if (*set == kIso2022Jp0212) euc[length++] = static_cast<char>(kEuc0212Lead);
  euc[length++] = static_cast<char>(byte | kEucHighBit);
  euc[length++] = static_cast<char>(static_cast<unsigned char>(bytes[at + 1]) | kEucHighBit);
  if (DecodeInPageAt(*euc_jp, std::string_view(euc, length), 0, character) != length) *character = kUndecodable;
  return 2;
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
