// The code pages that the authoring tools read but never write: the Hebrew,
// Arabic and Thai pages, the multi-byte pages of Chinese, Japanese and
// Korean, and ISO-2022-JP. The overlay draws one
// byte a glyph, left to right, without joining letters, so no --codepage
// takes these; they are for reading input into UTF-8. The tables are
// generated from the platform's converters (see generated/) and committed;
// ISO-2022-JP reads its two-byte sets through EUC-JP's table.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string_view>

#include "code_pages.h"

namespace zamo {

// The sequences of a multi-byte page whose bytes but the last are `prefix`
// (one lead byte, or two for a sequence of three), their last byte from
// `first_trail` to `last_trail`; the characters are the page's cells from
// `first_cell` on, kNoCharacter where a sequence stands for none.
struct MultiByteRow {
  uint16_t prefix;
  uint8_t first_trail, last_trail;
  uint32_t first_cell;
};

// GB18030's four-byte sequences, counted from 81 30 81 30 (index 0): the
// `count` sequences from `first_index` on stand for the characters from
// `first_character` on.
struct FourByteRun {
  uint32_t first_index;
  uint16_t first_character;
  uint16_t count;
};

struct InputCodePage {
  CodePage page;             // a multi-byte page's one-byte characters; its lead bytes are kNoCharacter
  const MultiByteRow* rows;  // sorted by prefix; null for an 8-bit page
  size_t row_count;
  const uint16_t* cells;
  const FourByteRun* four_byte_runs;  // sorted; null but for GB18030
  size_t four_byte_run_count;
};

// The code page called `name` that input may be in: a page of code_pages.h
// (FindCodePage) or one that the tools only read, letter case ignored, also
// by the other names uchardet and editors give ("SJIS", "cp949",
// "TIS-620"). Null when there is none of that name.
const CodePage* FindInputCodePage(const char* name);

// Whether `page` is one that the tools only read.
bool IsInputOnlyPage(const CodePage& page);

// The pages that the tools only read, in a fixed order (for tests).
size_t InputOnlyPageCount();
const CodePage& InputOnlyPageAt(size_t index);

// The names of all pages input may be in, separated by ", ".
const char* InputCodePageNames();

// Whether `page` reads some characters from sequences of more than one byte
// by DecodeInPageAt (not ISO-2022-JP, which reads them by its state).
bool IsMultiBytePage(const CodePage& page);

// ISO-2022-JP, the 7-bit form of Japanese mail and old subtitle files: ASCII
// whose escape sequences switch to the two-byte set JIS X 0208 (ESC $ B,
// ESC $ @), to JIS X 0212 (ESC $ ( D), to JIS X 0201's kana (ESC ( I) or
// Roman letters (ESC ( J), and back to ASCII (ESC ( B). Its bytes are read
// with the state of the last escape sequence, by DecodeIso2022JpAt, never one
// by one nor by DecodeInPageAt; its page's table holds ASCII alone.
const CodePage& Iso2022JpPage();

// Whether `bytes` is ISO-2022-JP as files are found: 7-bit throughout and
// holding an escape sequence to a two-byte set of it, which no other text
// has (ASCII and UTF-8 text has none).
bool LooksIso2022Jp(std::string_view bytes);

// The set that ISO-2022-JP's last escape sequence chose; a line starts in
// ASCII, as each line of such a file must end there.
enum Iso2022JpSet : uint8_t { kIso2022JpAscii, kIso2022JpRoman, kIso2022JpKana, kIso2022Jp0208, kIso2022Jp0212 };

// What DecodeIso2022JpAt gives for an escape sequence that chose a set.
const char32_t kSetChosen = 0xFFFFFFFE;

// Reads what begins at bytes[at] (at < bytes.size()) in ISO-2022-JP from
// the set `*set`: an escape sequence that chooses a set (it changes `*set`
// and gives kSetChosen), or a character (kUndecodable for a byte or pair that
// stands for none, a byte beyond 0x7F among them). A line end, which ends a
// line in any set, goes back to ASCII. Returns the bytes it took (at least
// one); ESC that begins no sequence of the page is itself.
size_t DecodeIso2022JpAt(std::string_view bytes, size_t at, Iso2022JpSet* set, char32_t* character);

// Reads the character that begins at bytes[at] (at < bytes.size()) in
// `page`: stores it in `*character`, kUndecodable for a byte or sequence that
// stands for none, and returns the bytes it took (at least one). A sequence
// that stands for none takes its lead byte and, unless it is ASCII, the
// byte after it, so that an ASCII byte after a stray lead byte is read as
// itself; a four-byte sequence of GB18030 takes its four.
size_t DecodeInPageAt(const CodePage& page, std::string_view bytes, size_t at, char32_t* character);

}  // namespace zamo
