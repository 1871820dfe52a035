// subfont: the made font draws, for each byte of a code page, exactly what
// the committed font draws for the byte's character.
#include <ft2build.h>
#include <gtest/gtest.h>
#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "tools/subfont/subfont_internal.h"
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H

#include "overlay/src/layout.h"
#include "overlay/src/lifecycle.h"
#include "overlay/src/wrap.h"
#include "tests/support/font_reference.h"
#include "tests/support/test_support.h"
#include "tools/common/font/font_code_page.h"
#include "tools/common/io/file_io.h"
#include "tools/common/text/code_pages.h"

using namespace zamo;
using namespace zamo::overlay;
using namespace zamo::subfont;

namespace {

const FT_UInt kGlyphPixels = 24;  // large enough that hinting differences would show

std::string Hex(unsigned value, int digits) {
  char text[16];
  snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

TEST(Subfont, EveryByteOfEveryCodePageDrawsTheGlyphOfItsCharacter) {
  ScopedTempDir dir;
  const std::string font = CommittedFontPath();
  Face in(font);
  ASSERT_NE(nullptr, in.face);
  ASSERT_EQ(0, FT_Set_Pixel_Sizes(in.face, 0, kGlyphPixels));
  for (size_t p = 0; p < CodePageCount(); ++p) {
    const CodePage& page = CodePageAt(p);
    SCOPED_TRACE(page.name);
    const std::string out_path = dir.File(std::string(page.name) + ".ttf");
    std::string report;
    ASSERT_EQ(kFontMade, MakeCodePageFont(PlatformFileIo(), page, font.c_str(), out_path.c_str(), report)) << report;
    EXPECT_EQ("", report);

    Face out(out_path);
    ASSERT_NE(nullptr, out.face);
    ASSERT_EQ(0, FT_Set_Pixel_Sizes(out.face, 0, kGlyphPixels));
    // The overlay loads by character code through the default map; it must be
    // the one Unicode map written.
    ASSERT_NE(nullptr, out.face->charmap);
    EXPECT_EQ(FT_ENCODING_UNICODE, out.face->charmap->encoding);
    EXPECT_EQ(1, out.face->num_charmaps);
    EXPECT_EQ(std::string("DejaVu Sans ") + page.name, out.face->family_name);

    int differing = 0;
    for (unsigned byte = 0; byte <= 0xFF; ++byte) {
      const uint16_t character = page.to_unicode[byte];
      const FT_UInt made_glyph = FT_Get_Char_Index(out.face, byte);
      if (byte < kFirstMappedByte || character == kNoCharacter || IsControlCharacter(character)) {
        EXPECT_EQ(0u, made_glyph) << "byte 0x" << Hex(byte, 2) << " should stay unmapped";
        continue;
      }
      const FT_UInt original_glyph = FT_Get_Char_Index(in.face, character);
      ASSERT_NE(0u, original_glyph) << "the committed font lacks U+" << Hex(character, 4);
      const Rendered from_out = Render(out.face, made_glyph);
      const Rendered from_in = Render(in.face, original_glyph);
      ASSERT_TRUE(from_in.loaded);
      if (!(from_out == from_in)) {
        ADD_FAILURE() << "byte 0x" << Hex(byte, 2) << " draws unlike U+" << Hex(character, 4);
        if (++differing > 5) break;
      }
    }
  }
}

// Reads the table directory of an sfnt file: tag -> (offset, length).
struct TableRecord {
  std::string tag;
  uint32_t checksum, offset, length;
};
TEST(Subfont, OnlyTheMapAndTheNamesChangeAndEveryChecksumHolds) {
  ScopedTempDir dir;
  const std::string out_path = dir.File("pl.ttf");
  std::string report;
  const std::string font = CommittedFontPath();
  ASSERT_EQ(kFontMade,
            MakeCodePageFont(PlatformFileIo(), *FindCodePage("windows-1250"), font.c_str(), out_path.c_str(), report));
  const std::string in = ReadFileBytes(CommittedFontPath());
  const std::string out = ReadFileBytes(out_path);
  ASSERT_GE(out.size(), 12u);
  ASSERT_EQ(0u, out.size() % 4);

  auto directory = [](const std::string& file) {
    std::vector<TableRecord> records;
    const uint32_t count = (uint8_t(file[4]) << 8) | uint8_t(file[5]);
    for (uint32_t i = 0; i < count; ++i) {
      const size_t at = 12 + 16 * size_t(i);
      records.push_back({file.substr(at, 4), Be32(file, at + 4), Be32(file, at + 8), Be32(file, at + 12)});
    }
    return records;
  };
  const std::vector<TableRecord> in_tables = directory(in), out_tables = directory(out);
  ASSERT_EQ(in_tables.size(), out_tables.size());
  EXPECT_EQ(Be32(in, 0), Be32(out, 0));
  for (size_t i = 0; i < out_tables.size(); ++i) {
    const TableRecord& t = out_tables[i];
    SCOPED_TRACE(t.tag);
    if (i) {
      EXPECT_LT(out_tables[i - 1].tag, t.tag);
    }
    ASSERT_LE(size_t(t.offset) + t.length, out.size());
    EXPECT_EQ(0u, t.offset % 4);
    std::string data = out.substr(t.offset, t.length);
    if (t.tag == "head") {
      for (int k = 8; k < 12; ++k) data[k] = 0;  // checkSumAdjustment
      EXPECT_EQ(t.checksum, Checksum(data, 0, data.size()));
    } else {
      EXPECT_EQ(t.checksum, Checksum(out, t.offset, t.length));
    }
    const TableRecord& original = in_tables[i];
    ASSERT_EQ(original.tag, t.tag);
    std::string original_data = in.substr(original.offset, original.length);
    if (t.tag == "head")
      for (int k = 8; k < 12; ++k) original_data[k] = 0;
    // OS/2's ulCodePageRange1 names windows-1250 (bit 1) alone: the new map
    // holds no other page's characters.
    if (t.tag == "OS/2") original_data.replace(78, 4, std::string("\0\0\0\x02", 4));
    if (t.tag != "cmap" && t.tag != "name") {
      EXPECT_TRUE(original_data == data) << "table changed";
    }
  }
  // The whole file sums to the sfnt magic through head's checkSumAdjustment.
  EXPECT_EQ(0xB1B0AFBAu, Checksum(out, 0, out.size()));

  // Family, full, unique and PostScript names name the code page.
  Face made(out_path);
  ASSERT_NE(nullptr, made.face);
  EXPECT_STREQ("DejaVu Sans windows-1250", made.face->family_name);
  EXPECT_STREQ("DejaVuSans-windows-1250", FT_Get_Postscript_Name(made.face));
}

// A font that lacks characters: a windows-1252 font made from the committed
// one maps only bytes, so none of windows-1250's letters beyond U+00FF is in it.
TEST(Subfont, CharactersTheInputLacksAreNamedWithStatusOne) {
  ScopedTempDir dir;
  const std::string western = dir.File("western.ttf");
  const std::string font = CommittedFontPath();
  std::string standard_output, report;
  const char* const make_western[] = {"--codepage", "windows-1252", font.c_str(), western.c_str()};
  ASSERT_EQ(0, RunSubfont(4, make_western, standard_output, report)) << report;
  // subfont refuses its own output; without its record of the page the
  // made font is a font like any other that lacks those characters.
  std::string western_bytes = ReadFileBytes(western);
  const std::string record_start("\0z\0a\0m\0o", 8);
  ASSERT_NE(std::string::npos, western_bytes.find(record_start));
  western_bytes.replace(western_bytes.find(record_start), record_start.size(), std::string("\0Z\0A\0M\0O", 8));
  dir.Write("western.ttf", western_bytes);

  report.clear();
  const std::string polish = dir.File("polish.ttf");
  const char* const make_polish[] = {"--codepage", "windows-1250", western.c_str(), polish.c_str()};
  EXPECT_EQ(1, RunSubfont(4, make_polish, standard_output, report));
  EXPECT_NE(std::string::npos, report.find(western + " has no glyph for U+0104 (byte 0xA5 of windows-1250)\n"))
      << report;
  EXPECT_NE(std::string::npos, report.find("U+0142 (byte 0xB3")) << report;
  // Characters that the input has are not listed: U+00E9 is in both.
  EXPECT_EQ(std::string::npos, report.find("U+00E9")) << report;
  // Exactly the characters beyond U+00FF are listed: the made windows-1252
  // font holds even U+20AC and the other punctuation of 0x80..0x9F only as
  // bytes, so those are missing too.
  size_t listed = 0;
  for (size_t at = report.find("has no glyph"); at != std::string::npos; at = report.find("has no glyph", at + 1))
    ++listed;
  size_t beyond_latin1 = 0;
  const CodePage& page = *FindCodePage("windows-1250");
  for (unsigned byte = kFirstMappedByte; byte <= kLastMappedByte; ++byte)
    if (page.to_unicode[byte] != kNoCharacter && page.to_unicode[byte] > 0xFF) ++beyond_latin1;
  EXPECT_EQ(beyond_latin1, listed) << report;

  // The font is still written, with what there is.
  Face made(polish);
  ASSERT_NE(nullptr, made.face);
  EXPECT_NE(0u, FT_Get_Char_Index(made.face, 0xE9));
  EXPECT_EQ(0u, FT_Get_Char_Index(made.face, 0xA5));
}

TEST(Subfont, CommandLineFaultsGiveStatusTwoAndWriteNothing) {
  ScopedTempDir dir;
  const std::string font = CommittedFontPath();
  const std::string out = dir.File("out.ttf");
  const std::string not_a_font = dir.Write("notes.txt", "not a font at all");
  const std::string nowhere = dir.File("no-such-dir/out.ttf");
  const std::string missing = dir.File("missing.ttf");
  struct Case {
    std::vector<const char*> args;
    const char* message;
  };
  // FreeType's own open of the one would wait for a writer.
  ScopedFifo fifo(dir.File("fifo.ttf"));
  std::vector<Case> cases = {
      {{font.c_str(), out.c_str()}, "subfont: --codepage is required"},
      {{"--codepage", "windows-1250", font.c_str()}, "subfont: OUT is required"},
      {{"--codepage", "klingon", font.c_str(), out.c_str()}, "unknown code page klingon; known: windows-1250,"},
      {{"--codepage", "cp1250", not_a_font.c_str(), out.c_str()}, "is not a font that FreeType can read"},
      {{"--codepage", "cp1250", missing.c_str(), out.c_str()}, "missing.ttf cannot be read"},
      {{"--codepage", "cp1250", font.c_str(), nowhere.c_str()}, "no-such-dir/out.ttf cannot be written"},
  };
  if (fifo.made())
    cases.push_back(
        {{"--codepage", "cp1250", fifo.path().c_str(), out.c_str()}, "cannot be read: it is not a regular file"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::string standard_output, messages;
    EXPECT_EQ(2, RunSubfont(static_cast<int>(c.args.size()), c.args.data(), standard_output, messages));
    EXPECT_NE(std::string::npos, messages.find(c.message)) << messages;
    EXPECT_EQ("", ReadFileBytes(out));
  }
  EXPECT_FALSE(fifo.waited_on()) << "a reader waited on the FIFO";
}

// Where the record of table `tag` lies in the table directory of `font`.
size_t TableRecordAt(const std::string& font, const char* tag) {
  const uint32_t count = (uint8_t(font[4]) << 8) | uint8_t(font[5]);
  for (uint32_t i = 0; i < count; ++i) {
    const size_t at = 12 + 16 * size_t(i);
    if (font.compare(at, 4, tag) == 0) return at;
  }
  ADD_FAILURE() << "no " << tag << " table";
  return 0;
}

void SetBe(std::string& bytes, size_t at, uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<char>(value >> (8 * (size - 1 - i)));
}

// The committed font with `changes` (offset, value) made to its bytes.
std::string CommittedFontChanged(const std::vector<std::pair<size_t, uint8_t>>& changes) {
  std::string font = ReadFileBytes(CommittedFontPath());
  for (const auto& change : changes) font[change.first] = static_cast<char>(change.second);
  return font;
}

// The committed font with record `field_at` (bytes into it) of table `tag`'s
// directory record set to `value`.
std::string CommittedFontWithRecord(const char* tag, size_t field_at, uint32_t value) {
  std::string font = ReadFileBytes(CommittedFontPath());
  SetBe(font, TableRecordAt(font, tag) + field_at, value, 4);
  return font;
}

// The UTF-16BE text of name record `i` in WithNameRecords' name table: one
// character of its own, so that thousands of them fit the 16-bit offsets.
std::string NameText(uint32_t i) {
  const uint32_t character = 0x4E00 + i;  // from the CJK ideographs, thousands in a row
  return std::string{static_cast<char>(character >> 8), static_cast<char>(character & 0xFF)};
}

// The committed font whose name table is one of `records` Windows Unicode
// records (name IDs from 256 up, each with its own text) at the file's end.
// Its storage begins after the records, as it must; the storage offset,
// 16 bits, is the largest that reaches no further, and the strings' offsets
// start where it falls short, the layout that FreeType reads.
std::string WithNameRecords(uint32_t records) {
  std::string font = ReadFileBytes(CommittedFontPath());
  const size_t storage = 6 + 12 * size_t(records);
  const size_t storage_field = std::min<size_t>(storage, 0xFFFF);
  std::string table(6, '\0'), strings;
  SetBe(table, 2, records, 2);
  SetBe(table, 4, static_cast<uint32_t>(storage_field), 2);
  for (uint32_t i = 0; i < records; ++i) {
    std::string record(12, '\0');
    SetBe(record, 0, 3, 2);        // platform: Windows
    SetBe(record, 2, 1, 2);        // encoding: Unicode BMP
    SetBe(record, 4, 0x409, 2);    // language: English (United States)
    SetBe(record, 6, 256 + i, 2);  // a font-specific name
    SetBe(record, 8, static_cast<uint32_t>(NameText(i).size()), 2);
    SetBe(record, 10, static_cast<uint32_t>(storage - storage_field + strings.size()), 2);
    table += record;
    strings += NameText(i);
  }
  table += strings;
  font.resize((font.size() + 3) & ~size_t(3), '\0');
  const size_t name = TableRecordAt(font, "name");
  SetBe(font, name + 8, static_cast<uint32_t>(font.size()), 4);
  SetBe(font, name + 12, static_cast<uint32_t>(table.size()), 4);
  return font + table;
}

// A name table's storage offset is 16 bits and its storage follows its
// records, so 5460 records of 12 bytes after the 6 of the header are the most
// that a name table can hold: 5459 of the input's and the code page's.
TEST(Subfont, ANameTableOfAsManyRecordsAsItsStorageOffsetReachesIsWrittenWhole) {
  ScopedTempDir dir;
  const uint32_t records = 5459;
  const std::string in = dir.Write("names.ttf", WithNameRecords(records));
  const std::string out = dir.File("out.ttf");
  std::string report;
  ASSERT_EQ(kFontMade,
            MakeCodePageFont(PlatformFileIo(), *FindCodePage("windows-1250"), in.c_str(), out.c_str(), report))
      << report;
  Face made(out);
  ASSERT_NE(nullptr, made.face);
  ASSERT_EQ(records + 1, FT_Get_Sfnt_Name_Count(made.face));
  EXPECT_EQ(FindCodePage("windows-1250"), RecordedCodePage(made.face));
  unsigned differing = 0;
  for (uint32_t i = 0; i < records; ++i) {
    FT_SfntName name;
    ASSERT_EQ(0, FT_Get_Sfnt_Name(made.face, i, &name));
    if (name.name_id != 256 + i ||
        std::string(reinterpret_cast<const char*>(name.string), name.string_len) != NameText(i)) {
      if (++differing <= 5) ADD_FAILURE() << "name record " << i << " reads otherwise";
    }
  }
  EXPECT_EQ(0u, differing);
}

// Fonts whose tables cannot be copied as FreeType reads them, or not written
// with the numbers they need: refused, naming what is wrong, nothing written.
TEST(Subfont, FontsWhoseTablesCannotBeCopiedSoundlyAreRefused) {
  ScopedTempDir dir;
  struct Case {
    const char* what;
    std::string font;
    std::string message;
  };
  const Case cases[] = {
      // 6 + 12 x (5526 + the code page's) = 66330: the storage offset would be cut to 794.
      {"name table of 5526 records", WithNameRecords(5526),
       "the 'name' table of FONT cannot be written: its storage offset (66330) does not fit in 16 bits"},
      {"table count 0xF414", CommittedFontChanged({{4, 0xF4}}),
       "the table directory of FONT lists 62484 tables, but the file holds only 47481 records of it"},
      {"glyf past the file's end", CommittedFontWithRecord("glyf", 12, 0x00100000),
       "the 'glyf' table of FONT lies outside the file (bytes 56648 to 1105224 of 759720)"},
      {"offset past 32 bits", CommittedFontWithRecord("prep", 8, 0xFFFFFFF0),
       "the 'prep' table of FONT lies outside the file (bytes 4294967280 to 4294968664 of 759720)"},
      {"kern inside glyf", CommittedFontWithRecord("kern", 8, 0xDD4C),
       "the 'glyf' table of FONT overlaps its 'kern' table"},
      {"two glyf tables", CommittedFontWithRecord("kern", 0, 0x676C7966), "FONT has two 'glyf' tables"},
      // Long locations, so 65536 glyphs need 262144 bytes, where the next
      // table follows loca's 25016.
      {"maxp counts more glyphs than loca locates",
       [] {
         std::string font = ReadFileBytes(CommittedFontPath());
         SetBe(font, Be32(font, TableRecordAt(font, "maxp") + 8) + 4, 0xFFFF, 2);
         return font;
       }(),
       "the 'loca' table of FONT holds 6254 glyph locations, and the bytes up to the next table not the 65536 "
       "that the 65535 glyphs of its 'maxp' table need"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = std::to_string(&c - cases);
    const std::string in = dir.Write(name + "-in.ttf", c.font), out = dir.File(name + "-out.ttf");
    const char* const args[] = {"--codepage", "iso-8859-2", in.c_str(), out.c_str()};
    std::string standard_output, messages;
    EXPECT_EQ(2, RunSubfont(4, args, standard_output, messages));
    std::string message = c.message;
    message.replace(message.find("FONT"), 4, in);
    EXPECT_EQ("subfont: " + message + "\n", messages);
    EXPECT_EQ(0u, ReadFileBytes(out).size()) << "written";
  }
}

// The committed font with four bytes changed, as fuzzing found it: the last
// shortens loca's record to 184 bytes, 46 locations of 6254. FreeType reads
// on to the next table for the locations that maxp's glyphs need, so every
// glyph of the input is there; copied as recorded, the made font had 45
// glyphs and 149 bytes of iso-8859-2 mapped to no glyph. The other three
// changes fall in GPOS, GSUB and glyf, and are copied as they are.
TEST(Subfont, ALocaShorterThanItsGlyphsNeedIsCopiedAsFreetypeReadsIt) {
  ScopedTempDir dir;
  const std::string in =
      dir.Write("changed.ttf", CommittedFontChanged({{0x29FF, 0x0A}, {0xABAB, 0xAB}, {0xFFAB, 0x29}, {0x010A, 0x00}}));
  ASSERT_EQ(TableRecordAt(ReadFileBytes(in), "loca") + 12, 0x0108u);  // the record's length field
  const std::string out = dir.File("out.ttf");
  const CodePage& page = *FindCodePage("iso-8859-2");
  std::string report;
  ASSERT_EQ(kFontMade, MakeCodePageFont(PlatformFileIo(), page, in.c_str(), out.c_str(), report)) << report;
  Face input(in), made(out);
  ASSERT_NE(nullptr, made.face);
  ASSERT_EQ(0, FT_Select_Charmap(input.face, FT_ENCODING_UNICODE));
  EXPECT_EQ(input.face->num_glyphs, made.face->num_glyphs);
  ASSERT_EQ(0, FT_Set_Pixel_Sizes(input.face, 0, kGlyphPixels));
  ASSERT_EQ(0, FT_Set_Pixel_Sizes(made.face, 0, kGlyphPixels));
  unsigned differing = 0;
  std::string first;
  for (unsigned byte = kFirstMappedByte; byte <= kLastMappedByte; ++byte) {
    const uint16_t character = page.to_unicode[byte];
    if (character == kNoCharacter || IsControlCharacter(character)) continue;
    const FT_UInt wanted = FT_Get_Char_Index(input.face, character), got = FT_Get_Char_Index(made.face, byte);
    if (got == wanted && Render(made.face, got) == Render(input.face, wanted)) continue;
    if (!differing++)
      first = "byte 0x" + Hex(byte, 2) + ": glyph " + std::to_string(got) + ", not " + std::to_string(wanted);
  }
  EXPECT_EQ(0u, differing) << "the first: " << first;
}

bool FailWriting(void*, FILE*, const char*, size_t) { return false; }

// Nothing that existed is lost: not the input named as the output, not an
// old output when the new one cannot be written.
TEST(Subfont, AFailedOrRefusedWriteLeavesEveryFileAsItWas) {
  ScopedTempDir dir;
  const std::string font = dir.CopyFont();
  const std::string original = ReadFileBytes(font);
  const std::string old_output = dir.Write("old.ttf", "an older font");
  const std::string missing = dir.File("missing.ttf");
  struct Case {
    const char* name;
    std::string in, out;
    bool write_fails;
    std::string message;
    bool only_line;  // the refusal comes before the input is read
  };
  const Case cases[] = {
      {"input as output", font, font, false, font + " is both the input and the output; nothing written", true},
      {"a folder as output, before the input is read", missing, dir.path(), false,
       dir.path() + " is not a regular file; nothing written", true},
      {"write fails", font, old_output, true, old_output + " cannot be written", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileIo io = PlatformFileIo();
    if (c.write_fails) io.write = FailWriting;
    const char* const args[] = {"--codepage", "windows-1250", c.in.c_str(), c.out.c_str()};
    std::string standard_output, messages;
    EXPECT_EQ(2, RunSubfont(4, args, standard_output, messages, io));
    EXPECT_EQ(0u, messages.find("subfont: " + c.message)) << messages;
    if (c.only_line) {
      EXPECT_EQ("subfont: " + c.message + "\n", messages);
    }
    EXPECT_TRUE(original == ReadFileBytes(font));
    EXPECT_EQ("an older font", ReadFileBytes(old_output));
  }
}

// The overlay's own layout, wrapping and drawing of a 32-bit destination.
std::vector<uint8_t> DrawWithOverlay(const std::string& font_path, const std::string& text, uint32_t width,
                                     uint32_t height, uint8_t& lines_made) {
  OverlayState s = {};
  snprintf(s.font.font_path, sizeof s.font.font_path, "%s", font_path.c_str());
  std::vector<uint8_t> destination(size_t(width) * 4 * height, 0x55);
  OverlayOpen(s, nullptr);
  EXPECT_NE(nullptr, s.font.face);
  OverlayCopy(s, nullptr, destination.data(), width * 4, height);  // lays out and blanks
  lines_made = WrapText(text.c_str(), s.layout.chars_per_line, s.lines->lines);
  OverlayCopy(s, nullptr, destination.data(), width * 4, height);
  OverlayClose(s);
  return destination;
}

TEST(Subfont, PolishTextInWindows1250DrawsLikeItsUnicodeCharacters) {
  ScopedTempDir dir;
  const std::string font_path = dir.File("subfont.ttf");
  std::string report;
  const CodePage& page = *FindCodePage("windows-1250");
  const std::string font = CommittedFontPath();
  ASSERT_EQ(kFontMade, MakeCodePageFont(PlatformFileIo(), page, font.c_str(), font_path.c_str(), report));

  const std::u32string sentence =
      U"Pchnąć w tę łódź jeża lub ośm skrzyń fig. Zażółć gęślą jaźń! "
      U"Źle śpią żółwie, łkając nad ćmą i ŚWIĘTĄ ŁĄKĄ.";
  std::string bytes;
  for (char32_t c : sentence) {
    const int byte = EncodeInCodePage(page, c);
    ASSERT_GE(byte, 0);
    bytes += static_cast<char>(byte);
  }
  const uint32_t width = 1280, height = 720;
  uint8_t lines_made = 0;
  const std::vector<uint8_t> drawn = DrawWithOverlay(font_path, bytes, width, height, lines_made);
  ASSERT_EQ(2, lines_made);  // the text wraps, so the second line's baseline is checked too

  // The same lines, in the characters they stand for.
  OverlayState s = {};
  ComputeLayout(s, nullptr, width * 4, height);
  WrapText(bytes.c_str(), s.layout.chars_per_line, s.lines->lines);
  std::vector<std::u32string> lines;
  for (char* line : s.lines->lines) {
    std::u32string text;
    for (const char* c = line; *c; ++c) text += page.to_unicode[uint8_t(*c)];
    if (!text.empty()) lines.push_back(text);
  }
  const uint16_t display_width = s.layout.display_width;
  ReleaseLineSet(s);

  const std::vector<uint8_t> expected = DrawReference(lines, width, height, display_width);
  EXPECT_EQ("", DescribeDifference(drawn, expected, width));
}

}  // namespace

namespace {

// The made font says which page it was made for: its name record reads back
// as the page, and OS/2 names the page's Windows code-page bit alone, or is
// left as the input had it for a page without one.
TEST(Subfont, TheMadeFontRecordsItsCodePage) {
  ScopedTempDir dir;
  const std::string input = ReadFileBytes(CommittedFontPath());
  const uint32_t input_range = Be32(input, Be32(input, TableRecordAt(input, "OS/2") + 8) + 78);
  EXPECT_EQ(nullptr, RecordedCodePageOfFont(input));
  const struct {
    const char* page;
    int bit;  // -1: none
  } cases[] = {{"windows-1250", 1}, {"windows-1251", 2}, {"windows-1252", 0}, {"windows-1253", 3},
               {"windows-1254", 4}, {"windows-1257", 7}, {"iso-8859-2", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    const CodePage* page = FindCodePage(c.page);
    ASSERT_NE(nullptr, page);
    std::string made, report;
    ASSERT_NE(kFontFailed, MakeCodePageFontInMemory(*page, input, "in.ttf", made, report)) << report;
    EXPECT_EQ(page, RecordedCodePageOfFont(made));
    const uint32_t range = Be32(made, Be32(made, TableRecordAt(made, "OS/2") + 8) + 78);
    EXPECT_EQ(c.bit >= 0 ? 1u << c.bit : input_range, range);
    const std::string record = "zamo codepage " + std::string(c.page);
    std::string utf16;
    for (char ch : record) utf16 += std::string(1, '\0') + ch;
    EXPECT_NE(std::string::npos, made.find(utf16));
  }
}

// A font made by subfont maps the page's characters at the bytes; made
// again, its bytes would map to nothing. Refused before any glyph is looked
// up, in one line that names the page.
TEST(Subfont, ItsOwnOutputIsRefusedInOneLine) {
  ScopedTempDir dir;
  const std::string font = CommittedFontPath(), russian = dir.File("russian.ttf"), again = dir.File("again.ttf");
  std::string standard_output, report;
  const char* const make[] = {"--codepage", "windows-1251", font.c_str(), russian.c_str()};
  ASSERT_EQ(0, RunSubfont(4, make, standard_output, report)) << report;
  report.clear();
  const char* const remake[] = {"--codepage", "windows-1250", russian.c_str(), again.c_str()};
  EXPECT_EQ(2, RunSubfont(4, remake, standard_output, report));
  EXPECT_EQ("subfont: " + russian + " was made by subfont for windows-1251; give it the original font\n", report);
  EXPECT_EQ(0u, ReadFileBytes(again).size()) << "written";
}

}  // namespace
