// Names as the host gives them: bytes in the locale's encoding, taken as
// UTF-8, the one encoding the host's tools agree on.
#include "string_format.h"
#include "subcheck.h"
#include "utf8.h"

std::string PlatformTextToUtf8(const std::string& text) {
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
