// Fuzz harness of the tools' decode and encode stages: any bytes, read with a
// given or a detected input page, then composed and written in an output
// page. The text must hold only characters or the undecodable mark, as many
// as the bytes at most, and give back the bytes where the encoding is one to
// one; read into UTF-8, each line must be its own bytes where it is UTF-8 and
// their characters in the page where it was listed as read in the page; the
// composed text must compose to itself again; the output
// must hold only bytes its page defines, every character either written as
// itself or reported as replaced; a page said to cover the text must.
//
// Input: one byte for the input page (0: detect), one for the output page,
// then the file's bytes.
#include <string.h>

#include <string>
#include <string_view>
#include <vector>

#include "fuzz_input.h"
#include "tools/common/text/code_pages.h"
#include "tools/common/text/composition.h"
#include "tools/common/text/input_pages.h"
#include "tools/common/text/text_decode.h"
#include "tools/common/text/transliteration.h"
#include "tools/common/text/utf8.h"

using namespace zamo;

namespace {

const char32_t kLastCharacter = 0x10FFFF;
const char32_t kFirstSurrogate = 0xD800, kLastSurrogate = 0xDFFF;

// The characters are those of the decoding into UTF-8, read the same way.
void CheckDecoded(const std::string& bytes, const DecodedText& decoded, const DecodedUtf8& utf8) {
  FUZZ_CHECK(decoded.text.size() <= bytes.size());
  std::string again;
  for (char32_t c : decoded.text) {
    FUZZ_CHECK(c <= kLastCharacter && (c < kFirstSurrogate || c > kLastSurrogate));
    AppendUtf8(again, c);
  }
  FUZZ_CHECK(again == utf8.text);
  FUZZ_CHECK(decoded.encoding == utf8.encoding && decoded.page == utf8.page &&
             decoded.page_detected == utf8.page_detected && decoded.unknown_page == utf8.unknown_page);
  if (decoded.encoding == kTextUtf8) FUZZ_CHECK(again == bytes);
}

// The page's characters of `bytes`, U+FFFD where it defines none, in UTF-8.
// A multi-byte page's line end is never part of a longer sequence, so its
// lines are read one by one here.
std::string InPage(const std::string& bytes, const CodePage& page) {
  std::string out;
  if (&page == &Iso2022JpPage()) {
    Iso2022JpSet set = kIso2022JpAscii;
    for (size_t at = 0; at < bytes.size();) {
      char32_t c;
      const size_t length = DecodeIso2022JpAt(bytes, at, &set, &c);
      FUZZ_CHECK(length >= 1 && at + length <= bytes.size());
      at += length;
      if (c != kSetChosen) AppendUtf8(out, c == kUndecodable ? kReplacementCharacter : c);
    }
    return out;
  }
  if (IsMultiBytePage(page)) {
    for (size_t begin = 0; begin < bytes.size();) {
      size_t end = bytes.find('\n', begin);
      end = end == std::string::npos ? bytes.size() : end + 1;
      const std::string_view line(bytes.data() + begin, end - begin);
      for (size_t at = 0; at < line.size();) {
        char32_t c;
        const size_t length = DecodeInPageAt(page, line, at, &c);
        FUZZ_CHECK(length >= 1 && at + length <= line.size());
        at += length;
        AppendUtf8(out, c == kUndecodable ? kReplacementCharacter : c);
      }
      begin = end;
    }
    return out;
  }
  for (unsigned char byte : bytes)
    AppendUtf8(out, page.to_unicode[byte] == kNoCharacter ? kReplacementCharacter : page.to_unicode[byte]);
  return out;
}

void CheckDecodedUtf8(const std::string& bytes, const DecodedUtf8& decoded) {
  std::string source = bytes;
  // The UTF-8 readings go on after the mark, whatever they find there.
  if (decoded.encoding != kTextUtf16Le && decoded.encoding != kTextUtf16Be &&
      source.compare(0, kUtf8ByteOrderMarkBytes, kUtf8ByteOrderMark) == 0)
    source.erase(0, kUtf8ByteOrderMarkBytes);
  switch (decoded.encoding) {
    case kTextUtf8:
    case kTextUtf8WithBom: FUZZ_CHECK(decoded.text == source && !decoded.page); break;
    case kText8Bit: FUZZ_CHECK(decoded.page && decoded.text == InPage(source, *decoded.page)); break;
    case kTextUtf8Mixed: {
      FUZZ_CHECK(decoded.page && !decoded.page_lines.empty());
      std::string expected;
      size_t next = 0;
      uint32_t number = 1;
      for (size_t begin = 0; begin < source.size(); ++number) {
        size_t end = source.find('\n', begin);
        end = end == std::string::npos ? source.size() : end + 1;
        const std::string line = source.substr(begin, end - begin);
        if (next < decoded.page_lines.size() && decoded.page_lines[next] == number) {
          expected += InPage(line, *decoded.page);
          ++next;
        } else {
          expected += line;
        }
        begin = end;
      }
      FUZZ_CHECK(next == decoded.page_lines.size());
      FUZZ_CHECK(decoded.text == expected);
      break;
    }
    case kTextUtf16Le:
    case kTextUtf16Be:
    case kTextUtf32Le:
    case kTextUtf32Be: FUZZ_CHECK(!decoded.page); break;
  }
  for (size_t at = 0; at < decoded.text.size();) {
    char32_t c;
    const size_t length = DecodeUtf8At(decoded.text, at, &c);
    FUZZ_CHECK(length != 0);
    at += length;
  }
}

void CheckEncoded(const std::u32string& text, const CodePage& page, const std::string& out, bool nothing_lost,
                  const std::vector<Replacement>& replacements) {
  bool any_question_mark = false;
  size_t next = 0, at = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (next < replacements.size() && replacements[next].index == i) {
      const Replacement& r = replacements[next++];
      FUZZ_CHECK(r.character == text[i]);
      FUZZ_CHECK(!r.bytes.empty() && out.compare(at, r.bytes.size(), r.bytes) == 0);
      any_question_mark = any_question_mark || r.kind == kQuestionMark;
      at += r.bytes.size();
      continue;
    }
    FUZZ_CHECK(at < out.size());
    FUZZ_CHECK(page.to_unicode[static_cast<unsigned char>(out[at++])] == text[i]);
  }
  FUZZ_CHECK(next == replacements.size());
  FUZZ_CHECK(at == out.size());
  FUZZ_CHECK(nothing_lost == !any_question_mark);
  for (unsigned char byte : out) FUZZ_CHECK(page.to_unicode[byte] != kNoCharacter);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input{data, size};
  const uint8_t input_choice = input.Byte();
  const uint8_t output_choice = input.Byte();
  const std::string bytes = input.Rest();
  // The input page is one the tools write or one they only read.
  const size_t input_pages = CodePageCount() + InputOnlyPageCount();
  const size_t input_index = input_choice ? (input_choice - 1) % input_pages : 0;
  const CodePage* input_page = !input_choice                   ? nullptr
                               : input_index < CodePageCount() ? &CodePageAt(input_index)
                                                               : &InputOnlyPageAt(input_index - CodePageCount());
  const CodePage& output_page = CodePageAt(output_choice % CodePageCount());

  std::string utf8_bytes = bytes;
  DecodedUtf8 utf8;
  FUZZ_CHECK(DecodeSubtitleTextToUtf8(utf8_bytes, input_page, utf8));
  CheckDecodedUtf8(bytes, utf8);
  FUZZ_CHECK(utf8.page_detected == (utf8.page && !input_page));
  // A page that uchardet names and the tools can't read is named, never
  // passed over: the text is then read as windows-1252.
  FUZZ_CHECK(utf8.unknown_page.empty() || (utf8.page_detected && strcmp(utf8.page->name, "windows-1252") == 0));

  DecodedText decoded;
  FUZZ_CHECK(DecodeSubtitleText(bytes, input_page, decoded));
  CheckDecoded(bytes, decoded, utf8);

  std::u32string composed = decoded.text;
  ComposeCanonical(composed);
  std::u32string again = composed;
  ComposeCanonical(again);
  FUZZ_CHECK(again == composed);

  std::string out;
  std::vector<Replacement> replacements;
  const bool nothing_lost = EncodeForCodePage(composed, output_page, out, replacements);
  CheckEncoded(composed, output_page, out, nothing_lost, replacements);

  if (const CodePage* covering = CodePageCovering(decoded.text)) {
    for (char32_t c : decoded.text) FUZZ_CHECK(c == kUndecodable || FastEncodeInCodePage(*covering, c) >= 0);
  }
  return 0;
}
