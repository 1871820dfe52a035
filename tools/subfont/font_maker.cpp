// The font maker: FreeType reads the input's tables, this file writes them
// again as one sfnt file with a new character map and new names.
#include "font_maker.h"

#include <stdarg.h>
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

void AddLine(std::string& report, const char* format, ...) __attribute__((format(printf, 2, 3)));
void AddLine(std::string& report, const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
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

}  // namespace

FontMakerStatus MakeCodePageFont(const CodePage& page, const char* in_path, const char* out_path,
                                 std::string& report) {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0) {
    AddLine(report, "subfont: FreeType cannot be started");
    return kFontFailed;
  }
  FontMakerStatus status = kFontFailed;
  std::vector<Table> tables;
  if (FT_New_Face(library, in_path, 0, &face) != 0) {
    AddLine(report, "subfont: %s is not a font that FreeType can read", in_path);
  } else if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
    AddLine(report, "subfont: %s has no Unicode character map", in_path);
  } else if (!ReadTables(face, tables)) {
    AddLine(report, "subfont: %s is not a TrueType font whose tables can be read", in_path);
  } else {
    status = kFontMade;
    std::vector<uint16_t> glyph_of_code(kLastMappedByte + 1, 0);
    for (unsigned byte = kFirstMappedByte; byte <= kLastMappedByte; ++byte) {
      uint16_t character = page.to_unicode[byte];
      // Undefined bytes and C1 controls stay unmapped: they are no text.
      if (character == kNoCharacter || IsControlCharacter(character)) continue;
      FT_UInt glyph = FT_Get_Char_Index(face, character);
      if (!glyph) {
        AddLine(report, "subfont: %s has no glyph for U+%04X (byte 0x%02X of %s)", in_path, character,
                byte, page.name);
        status = kFontMadeLacking;
      }
      glyph_of_code[byte] = static_cast<uint16_t>(glyph);
    }

    std::vector<Table> written;
    bool has_cff = false;
    for (const Table& t : tables) {
      has_cff = has_cff || t.tag == kTagCff;
      // A digital signature no longer fits the changed file.
      if (t.tag == kTagDsig || t.tag == kTagCmap) continue;
      if (t.tag == kTagName) {
        Table renamed{kTagName, {}};
        const std::string suffix = std::string(" ") + page.name;
        const std::string postscript_suffix = std::string("-") + page.name;
        if (!RenameFont(t.data, suffix, postscript_suffix, renamed.data)) {
          AddLine(report, "subfont: the name table of %s cannot be read", in_path);
          status = kFontFailed;
        }
        written.push_back(renamed);
        continue;
      }
      written.push_back(t);
    }
    written.push_back(Table{kTagCmap, MakeCmap(glyph_of_code)});

    if (status != kFontFailed) {
      Bytes file = WriteSfnt(written, has_cff ? kSfntCff : kSfntTrueType);
      FILE* out = fopen(out_path, "wb");
      bool written_ok = out && fwrite(file.data(), 1, file.size(), out) == file.size();
      if (out && fclose(out) != 0) written_ok = false;
      if (!written_ok) {
        AddLine(report, "subfont: %s cannot be written", out_path);
        if (out) remove(out_path);
        status = kFontFailed;
      }
    }
  }
  if (face) FT_Done_Face(face);
  FT_Done_FreeType(library);
  return status;
}

int RunSubfont(int argc, const char* const argv[], std::string& messages) {
  const char* page_name = nullptr;
  std::vector<const char*> files;
  for (int i = 0; i < argc; ++i) {
    if (strcmp(argv[i], "--codepage") == 0 && i + 1 < argc) {
      page_name = argv[++i];
    } else if (strncmp(argv[i], "--codepage=", 11) == 0) {
      page_name = argv[i] + 11;
    } else {
      files.push_back(argv[i]);
    }
  }
  if (!page_name || files.size() != 2 || files[0][0] == '-' || files[1][0] == '-') {
    AddLine(messages, "usage: subfont --codepage CP IN.ttf OUT.ttf");
    AddLine(messages, "  writes OUT.ttf, a copy of IN.ttf whose bytes 0x20 to 0xFF show the");
    AddLine(messages, "  characters of code page CP; known code pages: %s", CodePageNames());
    return kFontFailed;
  }
  const CodePage* page = FindCodePage(page_name);
  if (!page) {
    AddLine(messages, "subfont: unknown code page %s; known: %s", page_name, CodePageNames());
    return kFontFailed;
  }
  return MakeCodePageFont(*page, files[0], files[1], messages);
}
