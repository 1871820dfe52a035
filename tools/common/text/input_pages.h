// The code pages that the authoring tools read but never write: the Hebrew,
// Arabic and Thai pages, and the multi-byte pages of Chinese, Japanese and
// Korean. The overlay draws one
// byte a glyph, left to right, without joining letters, so no --codepage
// takes these; they are for reading input into UTF-8. The tables are
// generated from the platform's converters (see generated/) and committed.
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

// Whether `page` reads some characters from sequences of more than one byte.
bool IsMultiBytePage(const CodePage& page);

// Reads the character that begins at bytes[at] (at < bytes.size()) in
// `page`: stores it in `*character`, kUndecodable for a byte or sequence that
// stands for none, and returns the bytes it took (at least one). A sequence
// that stands for none takes its lead byte and, unless it is ASCII, the
// byte after it, so that an ASCII byte after a stray lead byte is read as
// itself; a four-byte sequence of GB18030 takes its four.
size_t DecodeInPageAt(const CodePage& page, std::string_view bytes, size_t at, char32_t* character);

}  // namespace zamo
