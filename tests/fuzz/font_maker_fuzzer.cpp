// Fuzz harness of subfont's font reading: the committed font with bytes
// changed (anywhere in its first 64 KiB, the table directory among them, or
// inside its name table; the font maker parses both itself) and cut short,
// made into a font of any known code page. A made
// font must be one that FreeType reads, with one Unicode map that sends each
// mapped byte to the glyph the input has for the byte's character, its
// tables and the whole file summing as the sfnt format requires.
//
// Input: one byte for the code page, one of options (1: changes inside the
// name table, 2: cut short), four bytes of length to cut to, then changes as
// (two bytes of offset, one byte of value).
#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

#include "fuzz_input.h"
#include "tests/support/font_reference.h"
#include "tests/support/test_support.h"
#include "tools/common/text/code_pages.h"
#include "tools/subfont/subfont_internal.h"

using namespace zamo;
using namespace zamo::subfont;

namespace {

const uint32_t kCheckSumMagic = 0xB1B0AFBA;
const uint8_t kInNameTable = 1, kCutShort = 2;
const size_t kMaxChanges = 64;
const size_t kTableDirectoryStart = 12, kTableRecordBytes = 16;

struct Font {
  std::string bytes;
  size_t name_at = 0, name_bytes = 0;
};

const Font& CommittedFont() {
  static Font font;
  if (font.bytes.empty()) {
    font.bytes = ReadFileBytes(CommittedFontPath());
    FUZZ_CHECK(font.bytes.size() > kTableDirectoryStart);
    const uint32_t tables = (uint8_t(font.bytes[4]) << 8) | uint8_t(font.bytes[5]);
    for (uint32_t i = 0; i < tables; ++i) {
      const size_t record = kTableDirectoryStart + kTableRecordBytes * i;
      if (font.bytes.compare(record, 4, "name") == 0) {
        font.name_at = Be32(font.bytes, record + 8);
        font.name_bytes = Be32(font.bytes, record + 12);
      }
    }
    FUZZ_CHECK(font.name_bytes > 0);
  }
  return font;
}

void CheckMadeFont(const std::string& made, const std::string& input, const CodePage& page, bool complete) {
  FUZZ_CHECK(made.size() % 4 == 0 && made.size() > kTableDirectoryStart);
  const uint32_t tables = (uint8_t(made[4]) << 8) | uint8_t(made[5]);
  bool has_head = false;
  for (uint32_t i = 0; i < tables; ++i) {
    const size_t record = kTableDirectoryStart + kTableRecordBytes * i;
    FUZZ_CHECK(record + kTableRecordBytes <= made.size());
    const size_t at = Be32(made, record + 8), length = Be32(made, record + 12);
    FUZZ_CHECK(at % 4 == 0 && at + length <= made.size());
    if (made.compare(record, 4, "head") == 0) {
      has_head = true;
      continue;  // its checksum is taken with checkSumAdjustment 0
    }
    FUZZ_CHECK(Checksum(made, at, length) == Be32(made, record + 4));
  }
  if (has_head) FUZZ_CHECK(Checksum(made, 0, made.size()) == kCheckSumMagic);

  FT_Library library;
  FUZZ_CHECK(FT_Init_FreeType(&library) == 0);
  FT_Face in = nullptr, out = nullptr;
  FUZZ_CHECK(
      FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(input.data()), FT_Long(input.size()), 0, &in) == 0);
  FUZZ_CHECK(FT_Select_Charmap(in, FT_ENCODING_UNICODE) == 0);
  FUZZ_CHECK(
      FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(made.data()), FT_Long(made.size()), 0, &out) == 0);
  FUZZ_CHECK(out->num_charmaps == 1 && out->charmap && out->charmap->encoding == FT_ENCODING_UNICODE);
  for (unsigned byte = kFirstMappedByte; byte <= kLastMappedByte; ++byte) {
    const uint16_t c = page.to_unicode[byte];
    const FT_UInt expected = c == kNoCharacter || IsControlCharacter(c) ? 0 : FT_Get_Char_Index(in, c);
    FUZZ_CHECK(FT_Get_Char_Index(out, byte) == expected);
    if (complete && c != kNoCharacter && !IsControlCharacter(c)) FUZZ_CHECK(expected != 0);
  }
  FT_Done_Face(out);
  FT_Done_Face(in);
  FT_Done_FreeType(library);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input{data, size};
  const Font& font = CommittedFont();
  const CodePage& page = CodePageAt(input.Byte() % CodePageCount());
  const uint8_t options = input.Byte();
  const uint32_t cut = input.Word();
  std::string bytes = font.bytes;
  for (size_t n = 0; n < kMaxChanges && !input.Empty(); ++n) {
    const uint16_t offset = input.Half();
    const uint8_t value = input.Byte();
    const size_t at = options & kInNameTable ? font.name_at + offset % font.name_bytes : offset % bytes.size();
    bytes[at] = static_cast<char>(value);
  }
  if (options & kCutShort) bytes.resize(cut % bytes.size());

  std::string made, report;
  const FontMakerStatus status = MakeCodePageFontInMemory(page, bytes, "fuzzed.ttf", made, report);
  FUZZ_CHECK(status == kFontMade || status == kFontMadeLacking || status == kFontFailed);
  FUZZ_CHECK(!report.empty() || status == kFontMade);
  if (status == kFontFailed) {
    FUZZ_CHECK(made.empty());
  } else {
    CheckMadeFont(made, bytes, page, status == kFontMade);
  }
  return 0;
}
