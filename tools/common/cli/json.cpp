// Escaping text for JSON.
#include "json.h"

#include "tools/common/text/string_format.h"
#include "tools/common/text/utf8.h"

namespace zamo {

// Takes the bytes one UTF-8 character at a time and escapes or copies each, so that any input,
// broken UTF-8 included, gives one quoted string.
std::string JsonString(const std::string& bytes) {
  std::string out = "\"";
  for (size_t i = 0; i < bytes.size();) {
    char32_t c;
    size_t length = DecodeUtf8At(bytes, i, &c);
    if (length == 0) {
      c = static_cast<unsigned char>(bytes[i]);
      length = 1;
    }
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
      out += StringFormat("\\u%04x", static_cast<unsigned>(c));
    } else if (length > 1 || c < 0x80) {
      out.append(bytes, i, length);
    } else {
      // A lone byte 0xE9 comes here and goes out as C3 A9.
      AppendUtf8(out, c);
    }
    i += length;
  }
  return out + "\"";
}

}  // namespace zamo
