// Stage 1, decode: the input's bytes as UTF-8 text, by the tools' shared
// decoding, with a note of how they were read.
#include <algorithm>
#include <new>
#include <string>

#include "subconv_internal.h"
#include "text_decode.h"

namespace zamo::subconv {
namespace {

const unsigned char kFirstNonAsciiByte = 0x80;

bool HasNonAscii(const std::string& text) {
  for (unsigned char byte : text) {
    if (byte >= kFirstNonAsciiByte) return true;
  }
  return false;
}

}  // namespace

InputText Decode(std::string& input, const CodePage* input_page, Report& report) {
  const bool utf8_mark = input.compare(0, kUtf8ByteOrderMarkBytes, kUtf8ByteOrderMark) == 0;
  DecodedUtf8 decoded;
  // A failed allocation ends the conversion as any other does.
  if (!DecodeSubtitleTextToUtf8(input, input_page, decoded)) throw std::bad_alloc();
  if (decoded.encoding == kTextUtf16Le || decoded.encoding == kTextUtf16Be) {
    Note(report, 0, "text read as UTF-16 %s", decoded.encoding == kTextUtf16Le ? "LE" : "BE");
  } else {
    if (utf8_mark) Note(report, 1, "byte-order mark dropped");
    if (decoded.encoding == kTextUtf8Mixed) {
      const size_t lines = decoded.page_lines.size();
      Note(report, 0, "text read as UTF-8 but for %s %s not UTF-8, read as %s%s", std::to_string(lines).c_str(),
           lines == 1 ? "line" : "lines", decoded.page->name, decoded.page_detected ? " (detected)" : "");
      for (uint32_t line : decoded.page_lines)
        Change(report, kLineReadInPage, line, "not UTF-8; read as %s", decoded.page->name);
    } else if (decoded.page) {
      Note(report, 0, "text is not UTF-8; read as %s%s", decoded.page->name,
           decoded.page_detected ? " (detected)" : "");
    } else if (HasNonAscii(decoded.text)) {
      Note(report, 0, "text read as UTF-8");
    }
  }
  return InputText{std::move(decoded.text), decoded.page, std::move(decoded.page_lines)};
}

bool ReadInPage(const InputText& decoded, uint32_t line) {
  if (!decoded.page) return false;
  return decoded.page_lines.empty() ||
         std::binary_search(decoded.page_lines.begin(), decoded.page_lines.end(), line);
}

}  // namespace zamo::subconv
