// Names as the tools hold them, UTF-8 on every platform (the Windows entry
// point and platform file convert at the edge), made safe for a message.
#include "string_format.h"
#include "subcheck.h"
#include "utf8.h"

std::string NameAsUtf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char32_t character;
    size_t length = DecodeUtf8At(text, i, &character);
    if (length == 0) {
      AppendUtf8(out, kReplacementCharacter);
      ++i;
    } else {
      out.append(text, i, length);
      i += length;
    }
  }
  return out;
}
