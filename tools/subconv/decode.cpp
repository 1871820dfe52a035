// Stage 1, decode: the input's bytes as UTF-8 text, by the tools' shared
// decoding, with a note of how they were read.
#include <algorithm>
#include <new>
#include <string>

#include "subconv_internal.h"
#include "tools/common/text/input_pages.h"
#include "tools/common/text/text_decode.h"
#include "tools/common/text/unwritable_scripts.h"

namespace zamo::subconv {
namespace {

const unsigned char kFirstNonAsciiByte = 0x80;

// The loop variable is unsigned on purpose: where plain char is signed, a byte such as 0xC3 would
// be negative and never reach 0x80. Empty text gives false.
bool HasNonAscii(const std::string& text) {
  for (unsigned char byte : text) {
    if (byte >= kFirstNonAsciiByte) return true;
  }
  return false;
}

}  // namespace

InputText Decode(std::string& input, const CodePage* input_page, Report& report) {
  // Looked for before decoding, since the decoder takes the input by non-const reference and may
  // change it. An input shorter than the mark just compares unequal.
  const bool utf8_mark = input.compare(0, kUtf8ByteOrderMarkBytes, kUtf8ByteOrderMark) == 0;
  DecodedUtf8 decoded;
  // A failed allocation ends the conversion as any other does.
  if (!DecodeSubtitleTextToUtf8(input, input_page, decoded)) throw std::bad_alloc();
  if (decoded.encoding == kTextUtf16Le || decoded.encoding == kTextUtf16Be) {
    Note(report, 0, "text read as UTF-16 %s", decoded.encoding == kTextUtf16Le ? "LE" : "BE");
  } else if (decoded.encoding == kTextUtf32Le || decoded.encoding == kTextUtf32Be) {
    Note(report, 0, "text read as UTF-32 %s", decoded.encoding == kTextUtf32Le ? "LE" : "BE");
  } else {
    if (utf8_mark) Note(report, 1, "byte-order mark dropped");
    // Must come before the tests of the page: mixed text has a page too, and those branches would
    // report the whole text as read in it.
    if (decoded.encoding == kTextUtf8Mixed) {
      const size_t lines = decoded.page_lines.size();
      Note(report, 0, "text read as UTF-8 but for %s %s not UTF-8, read as %s%s", std::to_string(lines).c_str(),
           lines == 1 ? "line" : "lines", decoded.page->name, decoded.page_detected ? " (detected)" : "");
      for (uint32_t line : decoded.page_lines)
        Change(report, kLineReadInPage, line, "not UTF-8; read as %s", decoded.page->name);
    } else if (decoded.page == &Iso2022JpPage()) {
      // 7-bit text, UTF-8 as well as ISO-2022-JP: its escape sequences tell.
      Note(report, 0, "text read as %s (%s%s)", decoded.page->name, decoded.page->script,
           decoded.page_detected ? ", detected by its escape sequences" : "");
    } else if (decoded.page && IsInputOnlyPage(*decoded.page)) {
      Note(report, 0, "text is not UTF-8; read as %s (%s%s)", decoded.page->name, decoded.page->script,
           decoded.page_detected ? ", detected" : "");
    } else if (decoded.page) {
      Note(report, 0, "text is not UTF-8; read as %s%s", decoded.page->name,
           decoded.page_detected ? " (detected)" : "");
    } else if (HasNonAscii(decoded.text)) {
      // Pure ASCII text gets no note about its encoding.
      Note(report, 0, "text read as UTF-8");
    }
  }
  // A script that no page holds is not converted: every letter would be "?".
  const UnwritableScript* script = DominantUnwritableScript(decoded.text);
  // The script found in the decoded text wins; the unknown page's name is consulted only when the
  // text gave none.
  if (!script && !decoded.unknown_page.empty()) script = UnwritableScriptOfPage(decoded.unknown_page.c_str());
  if (script) {
    Note(report, 0, "the text is %s, which the overlay can't draw: %s", script->name, script->reason);
  } else if (!decoded.unknown_page.empty()) {
    // Relies on the decoder setting a page whenever it names an unknown one.
    Note(report, 0,
         "the text looks like %s, which subconv can't read; read as %s instead (give --input-codepage "
         "if that is wrong)",
         decoded.unknown_page.c_str(), decoded.page->name);
  }
  // The text and line list are moved out, so everything that reads them must stand above.
  return InputText{std::move(decoded.text), decoded.page, std::move(decoded.page_lines), script != nullptr};
}

bool ReadInPage(const InputText& decoded, uint32_t line) {
  if (!decoded.page) return false;
  // The binary search needs the line numbers in ascending order.
  return decoded.page_lines.empty() || std::binary_search(decoded.page_lines.begin(), decoded.page_lines.end(), line);
}

}  // namespace zamo::subconv
