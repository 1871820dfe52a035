// UTF-8 to the console as UTF-16, with what a write cut short kept for the next.
#include "console_text.h"

#include <algorithm>

#include "tools/common/text/utf8.h"

namespace zamo {

namespace {

// The largest character of one UTF-16 unit, and the first of a pair's two.
const char32_t kLastSingleUnit = 0xFFFF;
const char16_t kHighSurrogateFirst = 0xD800, kHighSurrogateLast = 0xDBFF, kLowSurrogateFirst = 0xDC00;
const unsigned kSurrogateBits = 10;
const char32_t kSurrogateMask = 0x3FF;
const char32_t kFirstPairedCharacter = 0x10000;

void AppendUtf16(std::u16string& units, char32_t c) {
  if (c <= kLastSingleUnit) {
    units.push_back(static_cast<char16_t>(c));
    return;
  }
  c -= kFirstPairedCharacter;
  units.push_back(static_cast<char16_t>(kHighSurrogateFirst + (c >> kSurrogateBits)));
  units.push_back(static_cast<char16_t>(kLowSurrogateFirst + (c & kSurrogateMask)));
}

// How many bytes from `at` begin a sequence that would still be UTF-8 if
// the right bytes followed (its lead, then the continuation bytes that fit
// it); 0 when the byte at `at` leads none. The second byte's range is the
// lead's own, which keeps out overlong forms, surrogates and what lies past
// U+10FFFF.
size_t ValidStart(const std::string& bytes, size_t at) {
  const unsigned char lead = static_cast<unsigned char>(bytes[at]);
  unsigned char low = 0x80, high = 0xBF;
  size_t needed;
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  size_t length = 1;
  for (; length < needed && at + length < bytes.size(); ++length) {
    const unsigned char next = static_cast<unsigned char>(bytes[at + length]);
    if (next < low || next > high) break;
    low = 0x80;
    high = 0xBF;
  }
  return length;
}

bool WriteUnits(ConsoleStream& stream, const std::u16string& units) {
  for (size_t done = 0; done < units.size();) {
    size_t count = std::min(kConsoleWriteUnits, units.size() - done);
    const char16_t last = units[done + count - 1];
    if (done + count < units.size() && last >= kHighSurrogateFirst && last <= kHighSurrogateLast) --count;
    if (!stream.platform->write_console(stream.platform->context, stream.stream, units.data() + done, count))
      return false;
    done += count;
  }
  return true;
}

}  // namespace

ConsoleStream MakeConsoleStream(const ConsolePlatform& platform, StandardStream stream) {
  return ConsoleStream{&platform, stream, kConsoleNotAsked, std::string()};
}

ConsoleStream& ProcessConsoleStream(StandardStream stream) {
  static ConsoleStream streams[] = {MakeConsoleStream(PlatformConsole(), kStandardOutput),
                                    MakeConsoleStream(PlatformConsole(), kStandardError)};
  return streams[stream];
}

bool IsConsole(ConsoleStream& stream) {
  if (stream.answer == kConsoleNotAsked)
    stream.answer = stream.platform->is_console(stream.platform->context, stream.stream) ? kConsole : kNoConsole;
  return stream.answer == kConsole;
}

bool WriteConsoleText(ConsoleStream& stream, const char* bytes, size_t count) {
  std::string text = stream.cut;
  text.append(bytes, count);
  stream.cut.clear();
  std::u16string units;
  units.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    char32_t character;
    const size_t length = DecodeUtf8At(text, at, &character);
    if (length > 0) {
      AppendUtf16(units, character);
      at += length;
      continue;
    }
    const size_t start = ValidStart(text, at);
    if (start > 0 && at + start == text.size()) {
      stream.cut = text.substr(at);
      break;
    }
    units.push_back(static_cast<char16_t>(kReplacementCharacter));
    at += std::max<size_t>(start, 1);
  }
  return WriteUnits(stream, units);
}

bool FinishConsoleText(ConsoleStream& stream) {
  if (stream.cut.empty()) return true;
  stream.cut.clear();
  return WriteUnits(stream, std::u16string(1, static_cast<char16_t>(kReplacementCharacter)));
}

}  // namespace zamo
