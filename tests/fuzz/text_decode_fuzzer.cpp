// Fuzz harness of the tools' decode and encode stages: any bytes, read with a
// given or a detected input page, then written in an output page. The text
// must hold only characters or the undecodable mark, as many as the bytes at
// most, and give back the bytes where the encoding is one to one; the output
// must hold only bytes its page defines, every character either written as
// itself or reported as replaced; a page said to cover the text must.
//
// Input: one byte for the input page (0: detect), one for the output page,
// then the file's bytes.
#include <string>
#include <vector>

#include "code_pages.h"
#include "fuzz_input.h"
#include "text_decode.h"
#include "transliteration.h"
#include "utf8.h"

namespace {

const char32_t kLastCharacter = 0x10FFFF;
const char32_t kFirstSurrogate = 0xD800, kLastSurrogate = 0xDFFF;

void CheckDecoded(const std::string& bytes, const DecodedText& decoded) {
  FUZZ_CHECK(decoded.text.size() <= bytes.size());
  for (char32_t c : decoded.text) {
    FUZZ_CHECK(c == kUndecodable || (c <= kLastCharacter && (c < kFirstSurrogate || c > kLastSurrogate)));
  }
  if (decoded.encoding == kTextUtf8) {
    std::string again;
    for (char32_t c : decoded.text) AppendUtf8(again, c);
    FUZZ_CHECK(again == bytes);
  }
  if (decoded.encoding == kText8Bit) {
    FUZZ_CHECK(decoded.page != nullptr);
    FUZZ_CHECK(decoded.text.size() == bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
      const uint16_t c = decoded.page->to_unicode[static_cast<unsigned char>(bytes[i])];
      FUZZ_CHECK(decoded.text[i] == (c == kNoCharacter ? kUndecodable : char32_t(c)));
    }
  } else {
    FUZZ_CHECK(decoded.page == nullptr);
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
  const CodePage* input_page = input_choice ? &CodePageAt((input_choice - 1) % CodePageCount()) : nullptr;
  const CodePage& output_page = CodePageAt(output_choice % CodePageCount());

  DecodedText decoded;
  FUZZ_CHECK(DecodeSubtitleText(bytes, input_page, decoded));
  CheckDecoded(bytes, decoded);
  FUZZ_CHECK(decoded.page_detected == (decoded.encoding == kText8Bit && !input_page));

  std::string out;
  std::vector<Replacement> replacements;
  const bool nothing_lost = EncodeForCodePage(decoded.text, output_page, out, replacements);
  CheckEncoded(decoded.text, output_page, out, nothing_lost, replacements);

  if (const CodePage* covering = CodePageCovering(decoded.text)) {
    for (char32_t c : decoded.text) FUZZ_CHECK(c == kUndecodable || FastEncodeInCodePage(*covering, c) >= 0);
  }
  return 0;
}
