// The font maker: FreeType reads the input's tables, this file writes them
// again as one sfnt file with a new character map and new names.
#include "font_maker.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include "cli.h"
#include "output_file.h"
#include "read_file.h"
#include "string_format.h"

namespace {

typedef std::vector<uint8_t> Bytes;

// sfnt numbers are big-endian.
void Put16(Bytes& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}
void Put32(Bytes& out, uint32_t value) {
  Put16(out, value >> 16);
  Put16(out, value & 0xFFFF);
}
uint32_t Get16(const Bytes& in, size_t at) { return (uint32_t(in[at]) << 8) | in[at + 1]; }
void Set32(Bytes& out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

const uint32_t kTagCmap = 0x636D6170;   // 'cmap'
const uint32_t kTagHead = 0x68656164;   // 'head'
const uint32_t kTagName = 0x6E616D65;   // 'name'
const uint32_t kTagCff = 0x43464620;    // 'CFF '
const uint32_t kTagDsig = 0x44534947;   // 'DSIG'
const uint32_t kSfntTrueType = 0x00010000;
const uint32_t kSfntCff = 0x4F54544F;   // 'OTTO'
const size_t kHeadCheckSumAdjustmentOffset = 8;
const uint32_t kCheckSumMagic = 0xB1B0AFBA;

struct Table {
  uint32_t tag;
  Bytes data;
};

// The sum of the table's big-endian 32-bit words, zero-padded to a word.
uint32_t TableChecksum(const Bytes& data) {
  uint32_t sum = 0;
  for (size_t i = 0; i < data.size(); i += 4) {
    uint32_t word = 0;
    for (size_t k = 0; k < 4; ++k) word = (word << 8) | (i + k < data.size() ? data[i + k] : 0);
    sum += word;
  }
  return sum;
}

// One format-4 subtable (platform 3, encoding 1) for `glyph_of_code`, where
// glyph 0 means unmapped. Each run of consecutive codes whose glyph indices
// are also consecutive is one segment with an idDelta, so no glyph index
// array is needed.
Bytes MakeCmap(const std::vector<uint16_t>& glyph_of_code) {
  struct Segment {
    uint16_t start, end, delta;
  };
  std::vector<Segment> segments;
  for (uint32_t code = 0; code < glyph_of_code.size(); ++code) {
    uint16_t glyph = glyph_of_code[code];
    if (!glyph) continue;
    uint16_t delta = static_cast<uint16_t>(glyph - code);
    if (!segments.empty() && segments.back().end + 1u == code && segments.back().delta == delta) {
      segments.back().end = static_cast<uint16_t>(code);
    } else {
      segments.push_back({static_cast<uint16_t>(code), static_cast<uint16_t>(code), delta});
    }
  }
  segments.push_back({0xFFFF, 0xFFFF, 1});  // the closing segment that every format-4 map needs

  const uint32_t count = static_cast<uint32_t>(segments.size());
  uint32_t power = 1, log2 = 0;
  while (power * 2 <= count) {
    power *= 2;
    ++log2;
  }
  const uint32_t subtable_bytes = 16 + 8 * count;

  Bytes out;
  Put16(out, 0);           // cmap version
  Put16(out, 1);           // one encoding record
  Put16(out, 3);           // platform: Windows
  Put16(out, 1);           // encoding: Unicode BMP
  Put32(out, 12);          // subtable offset
  Put16(out, 4);           // format
  Put16(out, subtable_bytes);
  Put16(out, 0);           // language
  Put16(out, 2 * count);   // segCountX2
  Put16(out, 2 * power);   // searchRange
  Put16(out, log2);        // entrySelector
  Put16(out, 2 * count - 2 * power);  // rangeShift
  for (const Segment& s : segments) Put16(out, s.end);
  Put16(out, 0);           // reservedPad
  for (const Segment& s : segments) Put16(out, s.start);
  for (const Segment& s : segments) Put16(out, s.delta);
  for (size_t i = 0; i < segments.size(); ++i) Put16(out, 0);  // idRangeOffset
  return out;
}

// Name IDs that tell one font from another: family, unique ID, full name,
// PostScript name and typographic family. Renaming them keeps the made font
// from being taken for the original, as font licences ask of modified fonts.
bool IsRenamedNameId(uint32_t name_id) {
  return name_id == 1 || name_id == 3 || name_id == 4 || name_id == 6 || name_id == 16;
}

// The name table with `suffix` appended to the renamed names. Strings of the
// Unicode and Windows platforms are UTF-16BE, those of the Macintosh platform
// single bytes (the suffix is ASCII in both). Other platforms are left as
// they are. Every string gets its own place in the new storage. False when
// the table is malformed.
bool RenameFont(const Bytes& in, const std::string& suffix, const std::string& postscript_suffix,
                Bytes& out) {
  if (in.size() < 6) return false;
  const uint32_t format = Get16(in, 0), count = Get16(in, 2), storage = Get16(in, 4);
  size_t records_end = 6 + 12 * size_t(count);
  uint32_t lang_tags = 0;
  if (format == 1) {
    if (in.size() < records_end + 2) return false;
    lang_tags = Get16(in, records_end);
  }
  const size_t header_end = records_end + (format == 1 ? 2 + 4 * size_t(lang_tags) : 0);
  if (in.size() < header_end || storage > in.size()) return false;

  auto string_at = [&](size_t record_length_at, Bytes& text) {
    uint32_t length = Get16(in, record_length_at), offset = Get16(in, record_length_at + 2);
    if (size_t(storage) + offset + length > in.size()) return false;
    text.assign(in.begin() + storage + offset, in.begin() + storage + offset + length);
    return true;
  };

  Bytes header, strings;
  Put16(header, format);
  Put16(header, count);
  Put16(header, static_cast<uint32_t>(header_end));
  for (uint32_t i = 0; i < count; ++i) {
    const size_t at = 6 + 12 * size_t(i);
    const uint32_t platform = Get16(in, at), name_id = Get16(in, at + 6);
    Bytes text;
    if (!string_at(at + 8, text)) return false;
    if (IsRenamedNameId(name_id) && platform <= 3 && platform != 2) {
      const std::string& add = name_id == 6 ? postscript_suffix : suffix;
      for (char c : add) {
        if (platform != 1) text.push_back(0);
        text.push_back(static_cast<uint8_t>(c));
      }
    }
    if (strings.size() + text.size() > 0xFFFF) return false;
    header.insert(header.end(), in.begin() + at, in.begin() + at + 8);
    Put16(header, static_cast<uint32_t>(text.size()));
    Put16(header, static_cast<uint32_t>(strings.size()));
    strings.insert(strings.end(), text.begin(), text.end());
  }
  if (format == 1) {
    Put16(header, lang_tags);
    for (uint32_t i = 0; i < lang_tags; ++i) {
      Bytes text;
      if (!string_at(records_end + 2 + 4 * size_t(i), text)) return false;
      Put16(header, static_cast<uint32_t>(text.size()));
      Put16(header, static_cast<uint32_t>(strings.size()));
      strings.insert(strings.end(), text.begin(), text.end());
    }
  }
  out = header;
  out.insert(out.end(), strings.begin(), strings.end());
  return true;
}

// The whole sfnt file: offset table, table records sorted by tag, tables
// aligned to 4 bytes, and head's checkSumAdjustment.
Bytes WriteSfnt(std::vector<Table> tables, uint32_t sfnt_version) {
  std::sort(tables.begin(), tables.end(), [](const Table& a, const Table& b) { return a.tag < b.tag; });
  const uint32_t count = static_cast<uint32_t>(tables.size());
  uint32_t power = 1, log2 = 0;
  while (power * 2 <= count) {
    power *= 2;
    ++log2;
  }
  Bytes out;
  Put32(out, sfnt_version);
  Put16(out, count);
  Put16(out, 16 * power);
  Put16(out, log2);
  Put16(out, 16 * count - 16 * power);
  size_t head_at = 0;
  uint32_t offset = 12 + 16 * count;
  for (Table& t : tables) {
    if (t.tag == kTagHead && t.data.size() >= kHeadCheckSumAdjustmentOffset + 4) {
      Set32(t.data, kHeadCheckSumAdjustmentOffset, 0);  // the head checksum is taken with it 0
      head_at = offset;
    }
    Put32(out, t.tag);
    Put32(out, TableChecksum(t.data));
    Put32(out, offset);
    Put32(out, static_cast<uint32_t>(t.data.size()));
    offset += static_cast<uint32_t>((t.data.size() + 3) & ~size_t(3));
  }
  for (const Table& t : tables) {
    out.insert(out.end(), t.data.begin(), t.data.end());
    out.resize((out.size() + 3) & ~size_t(3), 0);
  }
  if (head_at) Set32(out, head_at + kHeadCheckSumAdjustmentOffset, kCheckSumMagic - TableChecksum(out));
  return out;
}

void AddLine(std::string& report, const std::string& line) {
  report += line;
  report += '\n';
}

// Reads every table of face 0 through FreeType. False when the face is not
// an sfnt or a table cannot be read.
bool ReadTables(FT_Face face, std::vector<Table>& tables) {
  if (!FT_IS_SFNT(face)) return false;
  FT_ULong tag = 0, length = 0;
  for (FT_UInt index = 0; FT_Sfnt_Table_Info(face, index, &tag, &length) == 0; ++index) {
    Table table;
    table.tag = static_cast<uint32_t>(tag);
    table.data.resize(length);
    FT_ULong read = length;
    if (length && FT_Load_Sfnt_Table(face, tag, 0, table.data.data(), &read) != 0) return false;
    tables.push_back(table);
  }
  return !tables.empty();
}

// The face that FreeType makes of the font that `source` opens, with its
// Unicode map selected, and all its tables; false with the reason, naming the
// font as `path`, in `report`.
bool OpenFont(FT_Library library, const FT_Open_Args& source, const char* path, FT_Face& face,
              std::vector<Table>& tables, std::string& report) {
  if (FT_Open_Face(library, &source, 0, &face) != 0) {
    face = nullptr;
    AddLine(report, StringFormat("subfont: %s is not a font that FreeType can read", path));
  } else if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
    AddLine(report, StringFormat("subfont: %s has no Unicode character map", path));
  } else if (!ReadTables(face, tables)) {
    AddLine(report, StringFormat("subfont: %s is not a TrueType font whose tables can be read", path));
  } else {
    return true;
  }
  return false;
}

// For each mapped byte of `page`, the glyph of the character it stands for;
// each character the font lacks is named in `report`. False when any lacks.
bool MapBytesToGlyphs(FT_Face face, const CodePage& page, const char* in_path, std::vector<uint16_t>& glyph_of_code,
                      std::string& report) {
  bool complete = true;
  glyph_of_code.assign(kLastMappedByte + 1, 0);
  for (unsigned byte = kFirstMappedByte; byte <= kLastMappedByte; ++byte) {
    const uint16_t character = page.to_unicode[byte];
    // Undefined bytes and C1 controls stay unmapped: they are no text.
    if (character == kNoCharacter || IsControlCharacter(character)) continue;
    const FT_UInt glyph = FT_Get_Char_Index(face, character);
    if (!glyph) {
      AddLine(report, StringFormat("subfont: %s has no glyph for U+%04X (byte 0x%02X of %s)", in_path, character,
                                   byte, page.name));
      complete = false;
    }
    glyph_of_code[byte] = static_cast<uint16_t>(glyph);
  }
  return complete;
}

// The tables of the made font: the input's, less its map and its signature,
// with the names carrying the code page's and the new map. False when the
// name table cannot be read.
bool RebuildTables(const std::vector<Table>& tables, const CodePage& page, const std::vector<uint16_t>& glyph_of_code,
                   const char* in_path, std::vector<Table>& written, std::string& report) {
  for (const Table& t : tables) {
    // A digital signature no longer fits the changed file.
    if (t.tag == kTagDsig || t.tag == kTagCmap) continue;
    if (t.tag != kTagName) {
      written.push_back(t);
      continue;
    }
    Table renamed{kTagName, {}};
    if (!RenameFont(t.data, std::string(" ") + page.name, std::string("-") + page.name, renamed.data)) {
      AddLine(report, StringFormat("subfont: the name table of %s cannot be read", in_path));
      return false;
    }
    written.push_back(renamed);
  }
  written.push_back(Table{kTagCmap, MakeCmap(glyph_of_code)});
  return true;
}

bool HasCffOutlines(const std::vector<Table>& tables) {
  return std::any_of(tables.begin(), tables.end(), [](const Table& t) { return t.tag == kTagCff; });
}

// The made font's file, in memory: what MakeCodePageFont writes.
FontMakerStatus MakeFontBytes(FT_Library library, const CodePage& page, const FT_Open_Args& source,
                              const char* in_path, Bytes& file, std::string& report) {
  FT_Face face = nullptr;
  std::vector<Table> tables, written;
  std::vector<uint16_t> glyph_of_code;
  FontMakerStatus status = kFontFailed;
  if (OpenFont(library, source, in_path, face, tables, report)) {
    const bool complete = MapBytesToGlyphs(face, page, in_path, glyph_of_code, report);
    if (RebuildTables(tables, page, glyph_of_code, in_path, written, report)) {
      file = WriteSfnt(written, HasCffOutlines(tables) ? kSfntCff : kSfntTrueType);
      status = complete ? kFontMade : kFontMadeLacking;
    }
  }
  if (face) FT_Done_Face(face);
  return status;
}

// The font made from what `source` opens, or kFontFailed.
FontMakerStatus MakeWithFreetype(const CodePage& page, const FT_Open_Args& source, const char* in_path, Bytes& file,
                                 std::string& report) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) {
    AddLine(report, "subfont: FreeType cannot be started");
    return kFontFailed;
  }
  const FontMakerStatus status = MakeFontBytes(library, page, source, in_path, file, report);
  FT_Done_FreeType(library);
  return status;
}

}  // namespace

FontMakerStatus MakeCodePageFont(const CodePage& page, const char* in_path, const char* out_path,
                                 std::string& report) {
  // Read as every input is, not opened by FreeType, whose own open would
  // wait on a pipe for ever.
  std::string font, error;
  if (!ReadWholeFile(in_path, font, error)) {
    AddLine(report, "subfont: " + error);
    return kFontFailed;
  }
  FT_Open_Args source = {};
  source.flags = FT_OPEN_MEMORY;
  source.memory_base = reinterpret_cast<const FT_Byte*>(font.data());
  source.memory_size = static_cast<FT_Long>(font.size());
  Bytes file;
  const FontMakerStatus status = MakeWithFreetype(page, source, in_path, file, report);
  if (status == kFontFailed) return status;
  if (!WriteOutputFile(out_path, std::string(file.begin(), file.end()), {in_path}, error)) {
    AddLine(report, "subfont: " + error);
    return kFontFailed;
  }
  return status;
}

FontMakerStatus MakeCodePageFontInMemory(const CodePage& page, const std::string& font, const char* name,
                                         std::string& made, std::string& report) {
  FT_Open_Args source = {};
  source.flags = FT_OPEN_MEMORY;
  source.memory_base = reinterpret_cast<const FT_Byte*>(font.data());
  source.memory_size = static_cast<FT_Long>(font.size());
  Bytes file;
  const FontMakerStatus status = MakeWithFreetype(page, source, name, file, report);
  made.assign(file.begin(), file.end());
  return status;
}

int RunSubfont(int argc, const char* const argv[], std::string& out, std::string& err) {
  CLI::App app("Writes OUT, a copy of the TrueType font IN whose bytes 0x20 to 0xFF show the characters of "
               "a code page.",
               "subfont");
  std::string page_name, in_path, out_path;
  app.add_option("--codepage", page_name, "the code page; known: " + std::string(CodePageNames()))->required();
  app.add_option("IN", in_path, "the font to copy")->required();
  app.add_option("OUT", out_path, "the font to write")->required();
  int status = 0;
  if (!ParseCommandLine(app, argc, argv, out, err, status)) return status;
  const CodePage* page = FindCodePage(page_name.c_str());
  if (!page) {
    AddLine(err, StringFormat("subfont: unknown code page %s; known: %s", page_name.c_str(), CodePageNames()));
    return kFontFailed;
  }
  return MakeCodePageFont(*page, in_path.c_str(), out_path.c_str(), err);
}
