/*
 * Converts between UTF-8 bytes and code points, six bits per continuation byte. The decoder reads
 * one sequence and returns its length, by which the validity check steps through a whole string;
 * the encoder is independent of both.
 */
#include "utf8.h"

#include <stdint.h>

namespace zamo {

size_t DecodeUtf8At(const std::string& bytes, size_t at, char32_t* character) {
  const uint8_t lead = static_cast<uint8_t>(bytes[at]);
  uint32_t c;
  size_t extra;
  if (lead < 0x80) {
    c = lead, extra = 0;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    c = lead & 0x1F, extra = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    c = lead & 0x0F, extra = 2;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    c = lead & 0x07, extra = 3;
  } else {
    // Stray continuation bytes end here, as do 0xC0 and 0xC1, which could only begin overlong
    // ASCII; two-byte results therefore need no range check below.
    return 0;
  }
  // Rejects a sequence cut off by the end of the text before its missing bytes are read.
  if (at + extra >= bytes.size()) return 0;
  for (size_t k = 1; k <= extra; ++k) {
    const uint8_t next = static_cast<uint8_t>(bytes[at + k]);
    if ((next & 0xC0) != 0x80) return 0;
    // E2 82 AC grows from 0x2 through 0x82 to 0x20AC.
    c = (c << 6) | (next & 0x3F);
  }
  // Overlong forms, surrogates and what lies beyond Unicode are not UTF-8.
  if ((extra == 2 && c < 0x800) || (extra == 3 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c <= 0xDFFF))
    return 0;
  *character = static_cast<char32_t>(c);
  return extra + 1;
}

void AppendUtf8(std::string& out, char32_t c) {
  // Substituted before the length is chosen, so kUndecodable comes out as the three bytes EF BF
  // BD.
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = kReplacementCharacter;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool IsValidUtf8(const std::string& bytes) {
  char32_t c;
  for (size_t at = 0; at < bytes.size();) {
    const size_t length = DecodeUtf8At(bytes, at, &c);
    if (!length) return false;
    at += length;
  }
  return true;
}

}  // namespace zamo
