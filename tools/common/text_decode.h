// The decode stage of every tool: the bytes of a subtitle file as characters,
// whatever encoding the file came in.
#pragma once

#include <string>

#include "code_pages.h"

// Stands in the text for a byte or sequence that decodes to no character:
// a byte that its code page leaves undefined, invalid UTF-8 after a
// byte-order mark, a lone UTF-16 surrogate. No character has this value.
const char32_t kUndecodable = 0xFFFFFFFF;

enum TextEncoding {
  kTextUtf8 = 0,         // valid UTF-8 throughout (ASCII among it), no byte-order mark
  kTextUtf8WithBom = 1,
  kTextUtf16Le = 2,      // with its byte-order mark
  kTextUtf16Be = 3,      // with its byte-order mark
  kText8Bit = 4,         // one byte a character, in `page`
};

struct DecodedText {
  std::u32string text;     // without the byte-order mark
  TextEncoding encoding;
  const CodePage* page;    // the 8-bit page read in; null for UTF
  bool page_detected;      // the page was detected, not given
};

// Decodes `bytes`: UTF-8 after its byte-order mark, UTF-16 LE or BE after
// theirs, UTF-8 where all of it is valid UTF-8, and otherwise an 8-bit code
// page: `input_page`, or when that is null the one DetectCodePage finds.
// False only when memory for the text is lacking (`out` is then empty).
bool DecodeSubtitleText(const std::string& bytes, const CodePage* input_page, DecodedText& out);

// The same reading into UTF-8, for a caller that holds whole files, which as
// UTF-32 would take four bytes a character: what decodes to no character
// becomes U+FFFD. `bytes` is consumed (valid UTF-8 is moved, not copied).
// After a UTF-8 byte-order mark, text that is not valid UTF-8 is read as
// 8-bit text (encoding kText8Bit). False only when memory is lacking.
struct DecodedUtf8 {
  std::string text;        // without the byte-order mark
  TextEncoding encoding;   // kTextUtf8WithBom only for valid UTF-8 after the mark
  const CodePage* page;    // the 8-bit page read in; null for UTF
  bool page_detected;      // the page was detected, not given
};
bool DecodeSubtitleTextToUtf8(std::string& bytes, const CodePage* input_page, DecodedUtf8& out);

// The known code page that the 8-bit text `bytes` is most likely in, by
// uchardet (shown, of a file beyond a megabyte, its first megabyte of lines
// that hold bytes beyond ASCII). Where uchardet names an ISO 8859 page (or KOI8) and the bytes
// hold any of 0x80 to 0x9F, which those pages leave to control codes, the
// Windows page of the same script is taken, whose punctuation those bytes
// are. windows-1252 when uchardet knows no answer or names a page the tools
// do not know. Never null.
const CodePage* DetectCodePage(const std::string& bytes);

// How a decoded text was read, for messages: "UTF-8", "UTF-8 with a
// byte-order mark", "UTF-16 LE", "UTF-16 BE", or the code page's name.
std::string EncodingName(const DecodedText& decoded);
