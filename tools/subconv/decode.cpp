// Stage 1, decode: the input's bytes as UTF-8 text. The same reading as the
// tools' DecodeSubtitleText, its page detection shared, but into UTF-8: a
// whole file as UTF-32 would take four bytes a character.
#include "stages.h"
#include "text_decode.h"
#include "utf8.h"

namespace {

const char kUtf8Mark[] = "\xEF\xBB\xBF";
const size_t kUtf8MarkBytes = 3;
const size_t kUtf16MarkBytes = 2;
const char32_t kReplacement = 0xFFFD;


bool IsUtf8(const std::string& bytes, bool& ascii) {
  ascii = true;
  char32_t c;
  for (size_t i = 0; i < bytes.size();) {
    const size_t length = DecodeUtf8At(bytes, i, &c);
    if (length == 0) return false;
    ascii &= length == 1;
    i += length;
  }
  return true;
}

// UTF-16 after its mark; a lone surrogate or an odd last byte is U+FFFD.
std::string FromUtf16(const std::string& bytes, bool big_endian) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  auto unit = [&](size_t at) -> uint32_t {
    const uint8_t a = static_cast<uint8_t>(bytes[at]), b = static_cast<uint8_t>(bytes[at + 1]);
    return big_endian ? (a << 8 | b) : (b << 8 | a);
  };
  for (size_t at = kUtf16MarkBytes; at < bytes.size(); at += 2) {
    if (at + 1 >= bytes.size()) {
      AppendUtf8(out, kReplacement);
      break;
    }
    const uint32_t first = unit(at);
    if (first >= 0xD800 && first <= 0xDBFF && at + 3 < bytes.size()) {
      const uint32_t second = unit(at + 2);
      if (second >= 0xDC00 && second <= 0xDFFF) {
        AppendUtf8(out, 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00));
        at += 2;
        continue;
      }
    }
    AppendUtf8(out, first >= 0xD800 && first <= 0xDFFF ? kReplacement : first);
  }
  return out;
}

size_t Utf8Length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : 3; }

std::string FromCodePage(const std::string& bytes, const CodePage& page) {
  // Sized first: most bytes of a Cyrillic or Greek text take two in UTF-8,
  // and a growing string would hold its old and its new copy at once.
  size_t length = 0;
  for (unsigned char byte : bytes) {
    const uint16_t c = page.to_unicode[byte];
    length += Utf8Length(c == kNoCharacter ? kReplacement : c);
  }
  std::string out;
  out.reserve(length);
  for (unsigned char byte : bytes) {
    const uint16_t c = page.to_unicode[byte];
    AppendUtf8(out, c == kNoCharacter ? kReplacement : c);
  }
  return out;
}

}  // namespace

InputText Decode(std::string& input, const CodePage* input_page, Report& report) {
  InputText decoded{std::string(), nullptr};
  const bool little = input.compare(0, kUtf16MarkBytes, "\xFF\xFE") == 0;
  if (little || input.compare(0, kUtf16MarkBytes, "\xFE\xFF") == 0) {
    Note(report, 0, "text read as UTF-16 %s", little ? "LE" : "BE");
    decoded.utf8 = FromUtf16(input, !little);
  } else {
    if (input.compare(0, kUtf8MarkBytes, kUtf8Mark) == 0) {
      input.erase(0, kUtf8MarkBytes);
      Note(report, 1, "byte-order mark dropped");
    }
    bool ascii;
    if (IsUtf8(input, ascii)) {
      if (!ascii) Note(report, 0, "text read as UTF-8");
      decoded.utf8.swap(input);
    } else {
      const CodePage* page = input_page ? input_page : DetectCodePage(input);
      Note(report, 0, "text is not UTF-8; read as %s%s", page->name, input_page ? "" : " (detected)");
      decoded.utf8 = FromCodePage(input, *page);
      decoded.page = page;
    }
  }
  std::string().swap(input);
  return decoded;
}
