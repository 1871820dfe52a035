// The decode stage of every tool: the bytes of a subtitle file as characters,
// whatever encoding the file came in.
#pragma once

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

#include "code_pages.h"
#include "utf8.h"

namespace zamo {

enum TextEncoding {
  kTextUtf8 = 0,  // valid UTF-8 throughout (ASCII among it), no byte-order mark
  kTextUtf8WithBom = 1,
  kTextUtf16Le = 2,    // with its byte-order mark
  kTextUtf16Be = 3,    // with its byte-order mark
  kText8Bit = 4,       // one byte a character, in `page`
  kTextUtf8Mixed = 5,  // UTF-8 but for some lines, which are 8-bit text in `page`
  kTextUtf32Le = 6,    // with its byte-order mark
  kTextUtf32Be = 7,    // with its byte-order mark
};

// Decodes `bytes` into UTF-8: UTF-32 LE or BE and UTF-16 LE or BE after
// their byte-order marks,
// UTF-8 (after its byte-order mark or without one) where all of it is valid
// UTF-8 and it is not ISO-2022-JP (7-bit text with that page's escape
// sequences to a Japanese two-byte set, or any 7-bit text when `input_page`
// is ISO-2022-JP), and otherwise a code page (8-bit or, of those only read, multi-byte;
// see input_pages.h): `input_page`, or when that is null the one
// DetectCodePage finds. What decodes to no character (a byte or sequence
// that the page leaves undefined, a lone UTF-16 surrogate) becomes
// kReplacementCharacter. `bytes` is consumed (valid UTF-8 is moved, not
// copied), as a caller that holds whole files would hold them twice.
// False only when memory is lacking.
//
// Text that is not valid UTF-8 throughout is read line by line (encoding
// kTextUtf8Mixed) when at least one in kUtf8LineShare of its lines that hold
// a byte beyond ASCII is valid UTF-8: as an editor leaves a UTF-8 file into
// which some lines of an 8-bit file were pasted. Each line that is valid
// UTF-8 is read as UTF-8, each other line in `input_page`, or when that is
// null in the page DetectCodePage finds for those lines alone. Fewer UTF-8
// lines than that are taken for 8-bit letters that happen to pair up as
// UTF-8 ("Её" of windows-1251 is the UTF-8 of "Ÿ"), and the whole text is
// 8-bit as before.
const unsigned kUtf8LineShare = 10;
struct DecodedUtf8 {
  std::string text;       // without the byte-order mark
  TextEncoding encoding;  // kTextUtf8WithBom only for valid UTF-8 after the mark
  const CodePage* page;   // the page read in; null for UTF
  bool page_detected;     // the page was detected, not given
  // The page that uchardet named and the tools can't read ("EUC-TW"), in
  // whose stead the text was read in `page` (windows-1252); empty when the
  // detection found a page the tools read, or was not asked.
  std::string unknown_page;
  std::vector<uint32_t> page_lines;  // kTextUtf8Mixed: the lines (from 1) read in `page`, in order
};
bool DecodeSubtitleTextToUtf8(std::string& bytes, const CodePage* input_page, DecodedUtf8& out);

// The same decoding, its text as characters (four bytes each), for a caller
// that looks at a part of a file character by character.
struct DecodedText {
  std::u32string text;  // without the byte-order mark
  TextEncoding encoding;
  const CodePage* page;      // the page read in; null for UTF
  bool page_detected;        // the page was detected, not given
  std::string unknown_page;  // as in DecodedUtf8
};
bool DecodeSubtitleText(const std::string& bytes, const CodePage* input_page, DecodedText& out);

// The code page that the text `bytes` (not UTF) is most likely in, by
// uchardet (shown, of a file beyond a megabyte, its first megabyte of lines
// that hold bytes beyond ASCII): a page the tools write, or one they only
// read (FindInputCodePage); ISO-2022-JP for 7-bit text that holds its escape
// sequences to a Japanese two-byte set. Where uchardet names an ISO 8859 page (or KOI8)
// and the bytes hold any of 0x80 to 0x9F, which those pages leave to control
// codes, the Windows page of the same script is taken, whose punctuation
// those bytes are. windows-1252 when uchardet knows no answer, and when it
// names a page the tools can't read, whose name then goes to
// `*unknown_name` (when not null), so that the caller can say so. Never null.
const CodePage* DetectCodePage(const std::string& bytes, std::string* unknown_name = nullptr);

// `bytes` read in `page`, any page the tools read (FindInputCodePage), as
// UTF-8; what stands for no character in the page becomes
// kReplacementCharacter. For short texts, such as a cue's line: a whole file
// goes through DecodeSubtitleTextToUtf8, which sizes its output first.
std::string PageToUtf8(std::string_view bytes, const CodePage& page);

// How a decoded text was read, for messages: "UTF-8", "UTF-8 with a
// byte-order mark", "UTF-16 LE", "UTF-16 BE", "UTF-32 LE", "UTF-32 BE",
// or the code page's name.
std::string EncodingName(const DecodedText& decoded);

}  // namespace zamo
