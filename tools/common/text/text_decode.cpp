// The encodings of subtitle files, and uchardet for the 8-bit ones.
#include "text_decode.h"

#include <uchardet/uchardet.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "input_pages.h"
#include "reserve.h"
#include "utf8.h"

namespace zamo {

namespace {

const size_t kUtf16BomBytes = 2, kUtf32BomBytes = 4;
const char kUtf32LeBom[] = "\xFF\xFE\0\0", kUtf32BeBom[] = "\0\0\xFE\xFF";
const char32_t kLastCharacter = 0x10FFFF;
const unsigned char kFirstC1Byte = 0x80, kLastC1Byte = 0x9F;
const char kFallbackPage[] = "windows-1252";
const char32_t kFirstHighSurrogate = 0xD800, kFirstLowSurrogate = 0xDC00, kLastLowSurrogate = 0xDFFF;
const char32_t kFirstSupplementary = 0x10000;
// uchardet reads some 10 MB a second; what it is shown of a large file is
// cut to this many bytes of its lines that hold a byte beyond ASCII, the
// only ones that tell one code page from another.
const size_t kDetectionSampleBytes = 1 << 20;
const unsigned char kFirstNonAsciiByte = 0x80;

bool HasPrefix(const std::string& bytes, const char* prefix, size_t length) {
  return bytes.size() >= length && bytes.compare(0, length, prefix, length) == 0;
}

// Calls emit(c) for each character of the UTF-16 text from `at` on, and
// emit(kUndecodable) for a surrogate without its other half and for half a
// code unit at the end.
template <typename Emit>
void Utf16Characters(const std::string& bytes, size_t at, bool big_endian, Emit emit) {
  auto unit_at = [&](size_t i) {
    const unsigned char first = static_cast<unsigned char>(bytes[i]), second = static_cast<unsigned char>(bytes[i + 1]);
    return big_endian ? char32_t(first << 8 | second) : char32_t(second << 8 | first);
  };
  while (at + 1 < bytes.size()) {
    const char32_t unit = unit_at(at);
    at += 2;
    if (unit < kFirstHighSurrogate || unit > kLastLowSurrogate) {
      emit(unit);
    } else if (unit < kFirstLowSurrogate && at + 1 < bytes.size() && unit_at(at) >= kFirstLowSurrogate &&
               unit_at(at) <= kLastLowSurrogate) {
      emit(kFirstSupplementary + ((unit - kFirstHighSurrogate) << 10) + (unit_at(at) - kFirstLowSurrogate));
      at += 2;
    } else {
      emit(kUndecodable);
    }
  }
  if (at < bytes.size()) emit(kUndecodable);
}

// Appends to `out` each character of the UTF-32 text from `at` on, and
// kReplacementCharacter for a unit that is no character (a surrogate, beyond
// U+10FFFF) and for part of a unit at the end.
void Utf32Characters(const std::string& bytes, size_t at, bool big_endian, std::string& out) {
  for (; at + 3 < bytes.size(); at += 4) {
    char32_t unit = 0;
    for (size_t i = 0; i < 4; ++i)
      unit |= char32_t(static_cast<unsigned char>(bytes[at + i])) << (8 * (big_endian ? 3 - i : i));
    const bool character = unit <= kLastCharacter && (unit < kFirstHighSurrogate || unit > kLastLowSurrogate);
    AppendUtf8(out, character ? unit : kReplacementCharacter);
  }
  if (at < bytes.size()) AppendUtf8(out, kReplacementCharacter);
}

// Calls emit(c) for each character of `bytes` in `page`, kUndecodable where
// the page defines none.
template <typename Emit>
void PageCharacters(std::string_view bytes, const CodePage& page, Emit emit) {
  if (&page == &Iso2022JpPage()) {
    Iso2022JpSet set = kIso2022JpAscii;
    for (size_t at = 0; at < bytes.size();) {
      char32_t c;
      at += DecodeIso2022JpAt(bytes, at, &set, &c);
      if (c != kSetChosen) emit(c);
    }
    return;
  }
  if (IsMultiBytePage(page)) {
    for (size_t at = 0; at < bytes.size();) {
      char32_t c;
      at += DecodeInPageAt(page, bytes, at, &c);
      emit(c);
    }
    return;
  }
  for (unsigned char byte : bytes) {
    const uint16_t c = page.to_unicode[byte];
    emit(c == kNoCharacter ? kUndecodable : char32_t(c));
  }
}

void AppendUtf8OrReplacement(std::string& out, char32_t c) {
  AppendUtf8(out, c == kUndecodable ? kReplacementCharacter : c);
}

size_t Utf8Length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < kFirstSupplementary ? 3 : 4; }

// The lines of `bytes` that hold a byte beyond ASCII, in file order, up to
// kDetectionSampleBytes (the whole of `bytes` when it is no longer).
std::string DetectionSample(const std::string& bytes) {
  if (bytes.size() <= kDetectionSampleBytes) return bytes;
  std::string sample;
  for (size_t begin = 0; begin < bytes.size() && sample.size() < kDetectionSampleBytes;) {
    size_t end = bytes.find('\n', begin);
    end = end == std::string::npos ? bytes.size() : end + 1;
    for (size_t i = begin; i < end; ++i) {
      if (static_cast<unsigned char>(bytes[i]) >= kFirstNonAsciiByte) {
        sample.append(bytes, begin, std::min(end - begin, kDetectionSampleBytes - sample.size()));
        break;
      }
    }
    begin = end;
  }
  return sample;
}

bool LooksSevenBit(const std::string& bytes) {
  for (unsigned char byte : bytes) {
    if (byte >= kFirstNonAsciiByte) return false;
  }
  return true;
}

bool HasC1Bytes(const std::string& bytes) {
  for (unsigned char byte : bytes) {
    if (byte >= kFirstC1Byte && byte <= kLastC1Byte) return true;
  }
  return false;
}

// Calls visit(begin, end, number, valid) for each line of `bytes` that
// holds a byte beyond ASCII: its bytes [begin, end) with its line end, its
// number from 1, and whether it is valid UTF-8.
template <typename Visit>
void NonAsciiLines(const std::string& bytes, Visit visit) {
  uint32_t number = 1;
  for (size_t begin = 0; begin < bytes.size(); ++number) {
    size_t end = bytes.find('\n', begin);
    end = end == std::string::npos ? bytes.size() : end + 1;
    bool beyond_ascii = false, valid = true;
    for (size_t at = begin; at < end && valid;) {
      if (static_cast<unsigned char>(bytes[at]) < kFirstNonAsciiByte) {
        ++at;
        continue;
      }
      beyond_ascii = true;
      char32_t c;
      // A sequence never takes in the line end, which is no continuation byte.
      const size_t length = DecodeUtf8At(bytes, at, &c);
      valid = length != 0;
      at += length;
    }
    if (beyond_ascii) visit(begin, end, number, valid);
    begin = end;
  }
}

// Whether text that is not valid UTF-8 throughout is read line by line.
bool IsMostlyUtf8(const std::string& bytes) {
  size_t utf8_lines = 0, other_lines = 0;
  NonAsciiLines(bytes, [&](size_t, size_t, uint32_t, bool valid) { ++(valid ? utf8_lines : other_lines); });
  return utf8_lines && utf8_lines * kUtf8LineShare >= utf8_lines + other_lines;
}

// Reads `bytes` line by line into `out` (see DecodeSubtitleTextToUtf8).
bool DecodeMixedLines(const std::string& bytes, const CodePage* input_page, DecodedUtf8& out) {
  size_t page_line_count = 0;
  std::string sample;  // of the lines that are not UTF-8, for the detection
  NonAsciiLines(bytes, [&](size_t begin, size_t end, uint32_t, bool valid) {
    if (valid) return;
    ++page_line_count;
    if (!input_page && sample.size() < kDetectionSampleBytes)
      sample.append(bytes, begin, std::min(end - begin, kDetectionSampleBytes - sample.size()));
  });
  out.encoding = kTextUtf8Mixed;
  out.page_detected = input_page == nullptr;
  out.page = input_page ? input_page : DetectCodePage(sample, &out.unknown_page);
  std::string().swap(sample);
  size_t length = bytes.size();
  NonAsciiLines(bytes, [&](size_t begin, size_t end, uint32_t, bool valid) {
    if (valid) return;
    length -= end - begin;
    PageCharacters(std::string_view(bytes).substr(begin, end - begin), *out.page,
                   [&](char32_t c) { length += Utf8Length(c == kUndecodable ? kReplacementCharacter : c); });
  });
  if (!TryReserve(out.text, length) || !TryReserve(out.page_lines, page_line_count)) return false;
  size_t copied = 0;  // bytes of `bytes` that are in `out.text`, or were read in the page
  NonAsciiLines(bytes, [&](size_t begin, size_t end, uint32_t number, bool valid) {
    if (valid) return;
    out.text.append(bytes, copied, begin - copied);
    PageCharacters(std::string_view(bytes).substr(begin, end - begin), *out.page,
                   [&](char32_t c) { AppendUtf8OrReplacement(out.text, c); });
    out.page_lines.push_back(number);
    copied = end;
  });
  out.text.append(bytes, copied, std::string::npos);
  return true;
}

}  // namespace

const CodePage* DetectCodePage(const std::string& bytes, std::string* unknown_name) {
  // Its escape sequences tell it for sure, which uchardet's guess may not.
  if (LooksIso2022Jp(bytes)) return &Iso2022JpPage();
  const CodePage* fallback = FindCodePage(kFallbackPage);
  uchardet_t detector = uchardet_new();
  if (!detector) return fallback;
  const CodePage* page = nullptr;
  std::string name;
  const std::string sample = DetectionSample(bytes);
  if (uchardet_handle_data(detector, sample.data(), sample.size()) == 0) {
    uchardet_data_end(detector);
    name = uchardet_get_charset(detector);
    page = FindInputCodePage(name.c_str());
  }
  uchardet_delete(detector);
  // UTF-8 (or ASCII) is uchardet's answer for text that is nearly UTF-8;
  // as that was tried and failed, it is no answer here.
  const bool answered = !name.empty() && name != "UTF-8" && name != "ASCII";
  if (!page && answered && unknown_name) *unknown_name = name;
  if (!page) return fallback;
  // The Windows page of a page only read (iso-8859-8's windows-1255) is one
  // only read too, so it is looked up among all the pages read.
  if (page->windows_page && HasC1Bytes(bytes)) {
    const CodePage* windows = FindInputCodePage(page->windows_page);
    if (windows) return windows;
  }
  return page;
}

std::string PageToUtf8(std::string_view bytes, const CodePage& page) {
  std::string out;
  out.reserve(bytes.size());
  PageCharacters(bytes, page, [&](char32_t c) { AppendUtf8OrReplacement(out, c); });
  return out;
}

std::string EncodingName(const DecodedText& decoded) {
  switch (decoded.encoding) {
    case kTextUtf8: return "UTF-8";
    case kTextUtf8WithBom: return "UTF-8 with a byte-order mark";
    case kTextUtf16Le: return "UTF-16 LE";
    case kTextUtf16Be: return "UTF-16 BE";
    case kTextUtf32Le: return "UTF-32 LE";
    case kTextUtf32Be: return "UTF-32 BE";
    case kText8Bit:
    case kTextUtf8Mixed: break;
  }
  if (decoded.encoding == kTextUtf8Mixed && decoded.page) return std::string("UTF-8 and ") + decoded.page->name;
  return decoded.page ? decoded.page->name : "an 8-bit code page";
}

bool DecodeSubtitleTextToUtf8(std::string& bytes, const CodePage* input_page, DecodedUtf8& out) {
  out.text.clear();
  out.page_lines.clear();
  out.page = nullptr;
  out.page_detected = false;
  out.unknown_page.clear();
  // UTF-32 LE's mark begins as UTF-16 LE's does, so it is looked for first.
  const bool little32 = HasPrefix(bytes, kUtf32LeBom, kUtf32BomBytes);
  const bool little = HasPrefix(bytes, "\xFF\xFE", kUtf16BomBytes);
  if (little32 || HasPrefix(bytes, kUtf32BeBom, kUtf32BomBytes)) {
    out.encoding = little32 ? kTextUtf32Le : kTextUtf32Be;
    // Four bytes of UTF-32 never take more than four of UTF-8, nor a part
    // of a unit at the end more than the three of U+FFFD.
    if (!TryReserve(out.text, bytes.size() + 3)) return false;
    Utf32Characters(bytes, kUtf32BomBytes, !little32, out.text);
  } else if (little || HasPrefix(bytes, "\xFE\xFF", kUtf16BomBytes)) {
    out.encoding = little ? kTextUtf16Le : kTextUtf16Be;
    // Two bytes of UTF-16 never take more than three of UTF-8.
    if (!TryReserve(out.text, bytes.size() + bytes.size() / 2)) return false;
    Utf16Characters(bytes, kUtf16BomBytes, !little, [&](char32_t c) { AppendUtf8OrReplacement(out.text, c); });
  } else {
    out.encoding = kTextUtf8;
    if (HasPrefix(bytes, kUtf8ByteOrderMark, kUtf8ByteOrderMarkBytes)) {
      out.encoding = kTextUtf8WithBom;
      bytes.erase(0, kUtf8ByteOrderMarkBytes);
    }
    // ISO-2022-JP is 7-bit, so valid UTF-8 too; its escape sequences tell it.
    const CodePage& iso_2022_jp = Iso2022JpPage();
    const bool japanese_7_bit =
        input_page == &iso_2022_jp ? LooksSevenBit(bytes) : !input_page && LooksIso2022Jp(bytes);
    if (!japanese_7_bit && IsValidUtf8(bytes)) {
      out.text.swap(bytes);
    } else if (!japanese_7_bit && IsMostlyUtf8(bytes)) {
      if (!DecodeMixedLines(bytes, input_page, out)) return false;
    } else {
      out.encoding = kText8Bit;
      out.page_detected = input_page == nullptr;
      out.page = input_page ? input_page : japanese_7_bit ? &iso_2022_jp : DetectCodePage(bytes, &out.unknown_page);
      // Sized first: most bytes of a Cyrillic or Greek text take two in
      // UTF-8, and a growing string would hold its old and new copy at once.
      size_t length = 0;
      PageCharacters(bytes, *out.page,
                     [&](char32_t c) { length += Utf8Length(c == kUndecodable ? kReplacementCharacter : c); });
      if (!TryReserve(out.text, length)) return false;
      PageCharacters(bytes, *out.page, [&](char32_t c) { AppendUtf8OrReplacement(out.text, c); });
    }
  }
  std::string().swap(bytes);
  return true;
}

bool DecodeSubtitleText(const std::string& bytes, const CodePage* input_page, DecodedText& out) {
  out.text.clear();
  out.page = nullptr;
  out.page_detected = false;
  std::string copy;
  if (!TryReserve(copy, bytes.size())) return false;
  copy = bytes;
  DecodedUtf8 utf8;
  if (!DecodeSubtitleTextToUtf8(copy, input_page, utf8)) return false;
  out.encoding = utf8.encoding;
  out.page = utf8.page;
  out.page_detected = utf8.page_detected;
  out.unknown_page = utf8.unknown_page;
  // No UTF-8 makes more characters than bytes.
  if (!TryReserve(out.text, utf8.text.size())) return false;
  for (size_t at = 0; at < utf8.text.size();) {
    char32_t c;
    const size_t length = DecodeUtf8At(utf8.text, at, &c);
    out.text += length ? c : kReplacementCharacter;
    at += length ? length : 1;
  }
  return true;
}

}  // namespace zamo
