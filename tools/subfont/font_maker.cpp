// The font maker: this file reads the input's table directory and copies its
// tables as FreeType reads them, then writes them again as one sfnt file with
// a new character map and new names; FreeType finds the glyphs of the
// characters in the input, and checks the made font before it is written.
#include <ft2build.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "subfont_internal.h"
#include "tools/common/font/font_code_page.h"
#include FT_FREETYPE_H

#include "tools/common/io/output_file.h"
#include "tools/common/io/read_file.h"
#include "tools/common/text/string_format.h"

namespace zamo::subfont {
namespace {

typedef std::vector<uint8_t> Bytes;

// sfnt numbers are big-endian.
uint32_t Get16(const uint8_t* at) { return (uint32_t(at[0]) << 8) | at[1]; }
uint32_t Get32(const uint8_t* at) { return (Get16(at) << 16) | Get16(at + 2); }
uint32_t Get16(const Bytes& in, size_t at) { return Get16(in.data() + at); }
void Set32(Bytes& out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// Bytes being written, and the first number that did not fit its field: a
// field too narrow for its value would be written truncated, and the font
// would say something else than what was meant.
struct Writer {
  Bytes bytes;
  std::string overflow;  // "<field> (<value>) does not fit in <n> bits"; empty while all fit
};

void PutField(Writer& out, uint64_t value, unsigned bits, const char* field) {
  if ((value >> bits) != 0 && out.overflow.empty())
    out.overflow = StringFormat("%s (%s) does not fit in %u bits", field, std::to_string(value).c_str(), bits);
  for (int shift = static_cast<int>(bits) - 8; shift >= 0; shift -= 8)
    out.bytes.push_back(static_cast<uint8_t>(value >> shift));
}
void Put16(Writer& out, uint64_t value, const char* field) { PutField(out, value, 16, field); }
void Put32(Writer& out, uint64_t value, const char* field) { PutField(out, value, 32, field); }

const uint32_t kTagCmap = 0x636D6170;        // 'cmap'
const uint32_t kTagHead = 0x68656164;        // 'head'
const uint32_t kTagLoca = 0x6C6F6361;        // 'loca'
const uint32_t kTagMaxp = 0x6D617870;        // 'maxp'
const uint32_t kTagName = 0x6E616D65;        // 'name'
const uint32_t kTagOs2 = 0x4F532F32;         // 'OS/2'
const uint32_t kTagCff = 0x43464620;         // 'CFF '
const uint32_t kTagDsig = 0x44534947;        // 'DSIG'
const uint32_t kTagCollection = 0x74746366;  // 'ttcf'
const uint32_t kSfntTrueType = 0x00010000;
const uint32_t kSfntApple = 0x74727565;  // 'true'
const uint32_t kSfntCff = 0x4F54544F;    // 'OTTO'
const size_t kOffsetTableBytes = 12;
const size_t kTableRecordBytes = 16;
const size_t kCollectionFirstFontAt = 12;  // bytes: the offset of font 0 in a collection's header
const size_t kHeadCheckSumAdjustmentOffset = 8;
const size_t kHeadIndexToLocFormatOffset = 50;  // bytes into head; FreeType reads no head shorter than 54
const size_t kMaxpNumGlyphsOffset = 4;
const size_t kOs2CodePageRange1Offset = 78;  // bytes into OS/2, from version 1 on
const uint32_t kCheckSumMagic = 0xB1B0AFBA;

// Where the input's directory says a table lies.
struct TableRecord {
  uint32_t tag, offset, length;
};

struct Table {
  uint32_t tag;
  Bytes data;
};

void AddLine(std::string& report, const std::string& line) {
  report += line;
  report += '\n';
}

// A tag as messages show it: 'name', or its number when it is no text.
std::string TagName(uint32_t tag) {
  std::string text = "'";
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = static_cast<char>(tag >> shift);
    if (c < 0x20 || c > 0x7E) return StringFormat("0x%08X", static_cast<unsigned>(tag));
    text += c;
  }
  return text + "'";
}

// The table directory of face 0 of `font` (the first font of a collection),
// read only as far as the file holds it. False, with the reason in `report`,
// when the file holds less than the directory lists, a table lies outside
// the file, a tag comes twice (FreeType would read the first, a copy both)
// or two tables share bytes: the copy of such a font would not be what
// FreeType reads in it, and tables that overlap could make the copy many
// times the size of the file.
bool ReadTableDirectory(const std::string& font, const char* path, std::vector<TableRecord>& records,
                        std::string& report) {
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(font.data());
  const uint64_t size = font.size();
  uint64_t directory = 0;
  if (size >= kCollectionFirstFontAt + 4 && Get32(bytes) == kTagCollection)
    directory = Get32(bytes + kCollectionFirstFontAt);
  if (directory + kOffsetTableBytes > size) {
    AddLine(report, StringFormat("subfont: %s is cut short in its table directory", path));
    return false;
  }
  const uint32_t version = Get32(bytes + directory);
  if (version != kSfntTrueType && version != kSfntApple && version != kSfntCff) {
    AddLine(report, StringFormat("subfont: %s is not a TrueType or OpenType font file", path));
    return false;
  }
  const uint32_t count = Get16(bytes + directory + 4);
  const uint64_t held = (size - directory - kOffsetTableBytes) / kTableRecordBytes;
  if (count > held) {
    AddLine(report, StringFormat("subfont: the table directory of %s lists %u tables, but the file holds only %s "
                                 "records of it",
                                 path, count, std::to_string(held).c_str()));
    return false;
  }
  records.clear();
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* record = bytes + directory + kOffsetTableBytes + kTableRecordBytes * i;
    const TableRecord r = {Get32(record), Get32(record + 8), Get32(record + 12)};
    if (uint64_t(r.offset) + r.length > size) {
      AddLine(report,
              StringFormat("subfont: the %s table of %s lies outside the file (bytes %u to %s of %s)",
                           TagName(r.tag).c_str(), path, r.offset,
                           std::to_string(uint64_t(r.offset) + r.length).c_str(), std::to_string(size).c_str()));
      return false;
    }
    records.push_back(r);
  }
  // Sorted copies, so that thousands of records cost no more than a sort.
  std::vector<TableRecord> by_tag = records;
  std::sort(by_tag.begin(), by_tag.end(), [](const TableRecord& a, const TableRecord& b) { return a.tag < b.tag; });
  for (size_t i = 1; i < by_tag.size(); ++i) {
    if (by_tag[i - 1].tag == by_tag[i].tag) {
      AddLine(report, StringFormat("subfont: %s has two %s tables", path, TagName(by_tag[i].tag).c_str()));
      return false;
    }
  }
  std::vector<TableRecord> by_offset;
  for (const TableRecord& r : records)
    if (r.length) by_offset.push_back(r);
  std::sort(by_offset.begin(), by_offset.end(),
            [](const TableRecord& a, const TableRecord& b) { return a.offset < b.offset; });
  for (size_t i = 1; i < by_offset.size(); ++i) {
    const TableRecord &a = by_offset[i - 1], &b = by_offset[i];
    if (uint64_t(a.offset) + a.length > b.offset) {
      AddLine(report, StringFormat("subfont: the %s table of %s overlaps its %s table", TagName(a.tag).c_str(), path,
                                   TagName(b.tag).c_str()));
      return false;
    }
  }
  if (records.empty()) {
    AddLine(report, StringFormat("subfont: %s has no tables", path));
    return false;
  }
  return true;
}

const TableRecord* FindRecord(const std::vector<TableRecord>& records, uint32_t tag) {
  for (const TableRecord& r : records)
    if (r.tag == tag && r.length) return &r;
  return nullptr;
}

// Gives the loca record the length that FreeType reads of it. A loca with
// fewer locations than maxp counts glyphs (plus the one that ends the last)
// is read by FreeType as long as maxp asks when the bytes up to the next
// table hold that much, and it then draws all of maxp's glyphs; a copy of
// only the recorded length, with the next table right behind it, would leave
// FreeType fewer glyphs in the made font than in the input. When those bytes
// do not hold it, FreeType counts fewer glyphs than maxp does: such a font is
// refused, false with the reason in `report`.
bool LengthenLocaAsFreetypeReadsIt(const std::string& font, const char* path, std::vector<TableRecord>& records,
                                   std::string& report) {
  const TableRecord* head = FindRecord(records, kTagHead);
  const TableRecord* maxp = FindRecord(records, kTagMaxp);
  const TableRecord* loca = FindRecord(records, kTagLoca);
  if (!head || !maxp || !loca || head->length < kHeadIndexToLocFormatOffset + 2 ||
      maxp->length < kMaxpNumGlyphsOffset + 2)
    return true;
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(font.data());
  const unsigned shift = Get16(bytes + head->offset + kHeadIndexToLocFormatOffset) != 0 ? 2 : 1;
  const uint64_t glyphs = Get16(bytes + maxp->offset + kMaxpNumGlyphsOffset);
  const uint64_t wanted = (glyphs + 1) << shift;
  if (loca->length >= wanted) return true;
  uint64_t room = font.size() - loca->offset;
  for (const TableRecord& r : records)
    if (r.offset > loca->offset) room = std::min<uint64_t>(room, r.offset - loca->offset);
  if (wanted > room) {
    AddLine(report,
            StringFormat("subfont: the %s table of %s holds %u glyph locations, and the bytes up to the next "
                         "table not the %u that the %u glyphs of its %s table need",
                         TagName(kTagLoca).c_str(), path, static_cast<unsigned>(loca->length >> shift),
                         static_cast<unsigned>(glyphs + 1), static_cast<unsigned>(glyphs), TagName(kTagMaxp).c_str()));
    return false;
  }
  records[loca - records.data()].length = static_cast<uint32_t>(wanted);
  return true;
}

// The tables that `records` locate in `font`.
std::vector<Table> CopyTables(const std::string& font, const std::vector<TableRecord>& records) {
  std::vector<Table> tables;
  for (const TableRecord& r : records) {
    const uint8_t* at = reinterpret_cast<const uint8_t*>(font.data()) + r.offset;
    tables.push_back(Table{r.tag, Bytes(at, at + r.length)});
  }
  return tables;
}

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

// The searchRange, entrySelector and rangeShift of a binary-search header
// over `count` entries of `entry_bytes` each.
void PutSearchHeader(Writer& out, uint32_t count, uint32_t entry_bytes) {
  uint32_t power = 1, log2 = 0;
  while (power * 2 <= count) {
    power *= 2;
    ++log2;
  }
  Put16(out, uint64_t(entry_bytes) * power, "search range");
  Put16(out, log2, "entry selector");
  Put16(out, uint64_t(entry_bytes) * count - uint64_t(entry_bytes) * power, "range shift");
}

// One format-4 subtable (platform 3, encoding 1) for `glyph_of_code`, where
// glyph 0 means unmapped. Each run of consecutive codes whose glyph indices
// are also consecutive is one segment with an idDelta, so no glyph index
// array is needed.
Writer MakeCmap(const std::vector<uint16_t>& glyph_of_code) {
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
  Writer out;
  Put16(out, 0, "cmap version");
  Put16(out, 1, "number of encoding records");
  Put16(out, 3, "platform");  // Windows
  Put16(out, 1, "encoding");  // Unicode BMP
  Put32(out, 12, "subtable offset");
  Put16(out, 4, "format");
  Put16(out, 16 + 8 * uint64_t(count), "subtable length");
  Put16(out, 0, "language");
  Put16(out, 2 * uint64_t(count), "segment count x 2");
  PutSearchHeader(out, count, 2);
  for (const Segment& s : segments) Put16(out, s.end, "segment end");
  Put16(out, 0, "reserved pad");
  for (const Segment& s : segments) Put16(out, s.start, "segment start");
  for (const Segment& s : segments) Put16(out, s.delta, "segment delta");
  for (size_t i = 0; i < segments.size(); ++i) Put16(out, 0, "segment range offset");
  return out;
}

// Name IDs that tell one font from another: family, unique ID, full name,
// PostScript name and typographic family. Renaming them keeps the made font
// from being taken for the original, as font licences ask of modified fonts.
bool IsRenamedNameId(uint32_t name_id) {
  return name_id == 1 || name_id == 3 || name_id == 4 || name_id == 6 || name_id == 16;
}

// The name table with `suffix` appended to the renamed names and the
// record of the code page the font is made for (`record`) added, in the
// order of platform, encoding, language and name ID that the records keep.
// Strings of the Unicode and Windows platforms are UTF-16BE, those of the
// Macintosh platform single bytes (the suffix is ASCII in both). Other
// platforms are left as they are. Every string gets its own place in the
// new storage. False, with why in `problem`, when the table is malformed or
// a number of the new one does not fit its field: the storage offset and
// each string's offset and length are 16 bits, so no more than 5460 records
// leave room for storage.
bool RenameFont(const Bytes& in, const std::string& suffix, const std::string& postscript_suffix,
                const std::string& record, Bytes& out, std::string& problem) {
  problem = "cannot be read";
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

  struct NameRecord {
    uint32_t platform, encoding, language, name_id;
    Bytes text;
  };
  std::vector<NameRecord> names;
  std::vector<bool> used_id(0x10000, false);
  for (uint32_t i = 0; i < count; ++i) {
    const size_t at = 6 + 12 * size_t(i);
    NameRecord name{Get16(in, at), Get16(in, at + 2), Get16(in, at + 4), Get16(in, at + 6), {}};
    if (!string_at(at + 8, name.text)) return false;
    if (IsRenamedNameId(name.name_id) && name.platform <= 3 && name.platform != 2) {
      const std::string& add = name.name_id == 6 ? postscript_suffix : suffix;
      for (char c : add) {
        if (name.platform != 1) name.text.push_back(0);
        name.text.push_back(static_cast<uint8_t>(c));
      }
    }
    used_id[name.name_id] = true;
    names.push_back(name);
  }
  uint32_t record_id = kFirstFontNameId;
  while (record_id < used_id.size() && used_id[record_id]) ++record_id;
  if (record_id >= used_id.size()) {
    problem = "has no free name ID for the record of the code page";
    return false;
  }
  NameRecord ours{kRecordPlatform, kRecordEncoding, kRecordLanguage, record_id, {}};
  for (char c : record) {
    ours.text.push_back(0);
    ours.text.push_back(static_cast<uint8_t>(c));
  }
  auto key = [](const NameRecord& r) {
    return (uint64_t(r.platform) << 48) | (uint64_t(r.encoding) << 32) | (uint64_t(r.language) << 16) | r.name_id;
  };
  auto place = std::find_if(names.begin(), names.end(), [&](const NameRecord& r) { return key(r) > key(ours); });
  names.insert(place, ours);

  Writer header;
  Bytes strings;
  Put16(header, format, "format");
  Put16(header, names.size(), "record count");
  Put16(header, header_end + 12, "storage offset");
  for (const NameRecord& name : names) {
    Put16(header, name.platform, "platform");
    Put16(header, name.encoding, "encoding");
    Put16(header, name.language, "language");
    Put16(header, name.name_id, "name ID");
    Put16(header, name.text.size(), "string length");
    Put16(header, strings.size(), "string offset");
    strings.insert(strings.end(), name.text.begin(), name.text.end());
  }
  if (format == 1) {
    Put16(header, lang_tags, "language tag count");
    for (uint32_t i = 0; i < lang_tags; ++i) {
      Bytes text;
      if (!string_at(records_end + 2 + 4 * size_t(i), text)) return false;
      Put16(header, text.size(), "language tag length");
      Put16(header, strings.size(), "language tag offset");
      strings.insert(strings.end(), text.begin(), text.end());
    }
  }
  if (!header.overflow.empty()) {
    problem = "cannot be written: its " + header.overflow;
    return false;
  }
  out = header.bytes;
  out.insert(out.end(), strings.begin(), strings.end());
  return true;
}

// OS/2 with ulCodePageRange1 saying the one page whose characters the new
// map holds, when that page has a bit; otherwise, or when the table is too
// short to have the field (version 0), as it was.
Table MarkCodePageRange(const Table& os2, const CodePage& page) {
  Table marked = os2;
  const int bit = CodePageRangeBit(page);
  if (bit >= 0 && marked.data.size() >= kOs2CodePageRange1Offset + 4 && Get16(marked.data, 0) >= 1)
    Set32(marked.data, kOs2CodePageRange1Offset, uint32_t(1) << bit);
  return marked;
}

// The whole sfnt file: offset table, table records sorted by tag, tables
// aligned to 4 bytes, and head's checkSumAdjustment. False, with why in
// `problem`, when a number of the directory does not fit its field.
bool WriteSfnt(std::vector<Table> tables, uint32_t sfnt_version, Bytes& file, std::string& problem) {
  std::sort(tables.begin(), tables.end(), [](const Table& a, const Table& b) { return a.tag < b.tag; });
  const uint32_t count = static_cast<uint32_t>(tables.size());
  Writer out;
  Put32(out, sfnt_version, "sfnt version");
  Put16(out, count, "table count");
  PutSearchHeader(out, count, kTableRecordBytes);
  if (!out.overflow.empty()) {
    problem = "its table directory's " + out.overflow;
    return false;
  }
  size_t head_at = 0;
  uint64_t offset = kOffsetTableBytes + kTableRecordBytes * uint64_t(count);
  for (Table& t : tables) {
    if (t.tag == kTagHead && t.data.size() >= kHeadCheckSumAdjustmentOffset + 4) {
      Set32(t.data, kHeadCheckSumAdjustmentOffset, 0);  // the head checksum is taken with it 0
      head_at = static_cast<size_t>(offset);
    }
    Put32(out, t.tag, "tag");
    Put32(out, TableChecksum(t.data), "checksum");
    Put32(out, offset, "offset");
    Put32(out, t.data.size(), "length");
    if (!out.overflow.empty()) {
      problem = "the " + TagName(t.tag) + " table's " + out.overflow;
      return false;
    }
    offset += (t.data.size() + 3) & ~size_t(3);
  }
  for (const Table& t : tables) {
    out.bytes.insert(out.bytes.end(), t.data.begin(), t.data.end());
    out.bytes.resize((out.bytes.size() + 3) & ~size_t(3), 0);
  }
  if (head_at) Set32(out.bytes, head_at + kHeadCheckSumAdjustmentOffset, kCheckSumMagic - TableChecksum(out.bytes));
  file.swap(out.bytes);
  return true;
}

// The face that FreeType makes of `font`, with its Unicode map selected, and
// the records of its tables; false with the reason, naming the font as
// `path`, in `report`.
bool OpenFont(FT_Library library, const std::string& font, const char* path, FT_Face& face,
              std::vector<TableRecord>& records, std::string& report) {
  if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(font.data()), static_cast<FT_Long>(font.size()), 0,
                         &face) != 0) {
    face = nullptr;
    AddLine(report, StringFormat("subfont: %s is not a font that FreeType can read", path));
  } else if (!FT_IS_SFNT(face)) {
    AddLine(report, StringFormat("subfont: %s is not a TrueType or OpenType font file", path));
  } else if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
    AddLine(report, StringFormat("subfont: %s has no Unicode character map", path));
  } else if (ReadTableDirectory(font, path, records, report) &&
             LengthenLocaAsFreetypeReadsIt(font, path, records, report)) {
    return true;
  }
  return false;
}

// The character that `byte` of `page` stands for in the made font, or 0:
// bytes below the mapped range, undefined bytes and C1 controls stay
// unmapped, as they are no text.
uint16_t MappedCharacter(const CodePage& page, unsigned byte) {
  const uint16_t character = page.to_unicode[byte];
  if (byte < kFirstMappedByte || character == kNoCharacter || IsControlCharacter(character)) return 0;
  return character;
}

// For each mapped byte of `page`, the glyph of the character it stands for;
// each character the font lacks is named in `report`. False when any lacks.
bool MapBytesToGlyphs(FT_Face face, const CodePage& page, const char* in_path, std::vector<uint16_t>& glyph_of_code,
                      std::string& report) {
  bool complete = true;
  glyph_of_code.assign(kLastMappedByte + 1, 0);
  for (unsigned byte = kFirstMappedByte; byte <= kLastMappedByte; ++byte) {
    const uint16_t character = MappedCharacter(page, byte);
    if (!character) continue;
    const FT_UInt glyph = FT_Get_Char_Index(face, character);
    if (!glyph) {
      AddLine(report, StringFormat("subfont: %s has no glyph for U+%04X (byte 0x%02X of %s)", in_path, character, byte,
                                   page.name));
      complete = false;
    }
    glyph_of_code[byte] = static_cast<uint16_t>(glyph);
  }
  return complete;
}

// The tables of the made font: the input's, less its map and its signature,
// with the names carrying the code page's and the new map. False when the
// name table cannot be read or written.
bool RebuildTables(const std::vector<Table>& tables, const CodePage& page, const std::vector<uint16_t>& glyph_of_code,
                   const char* in_path, std::vector<Table>& written, std::string& report) {
  for (const Table& t : tables) {
    // A digital signature no longer fits the changed file.
    if (t.tag == kTagDsig || t.tag == kTagCmap) continue;
    if (t.tag == kTagOs2) {
      written.push_back(MarkCodePageRange(t, page));
      continue;
    }
    if (t.tag != kTagName) {
      written.push_back(t);
      continue;
    }
    Table renamed{kTagName, {}};
    std::string problem;
    if (!RenameFont(t.data, std::string(" ") + page.name, std::string("-") + page.name, CodePageRecordText(page),
                    renamed.data, problem)) {
      AddLine(report,
              StringFormat("subfont: the %s table of %s %s", TagName(kTagName).c_str(), in_path, problem.c_str()));
      return false;
    }
    written.push_back(renamed);
  }
  const Writer cmap = MakeCmap(glyph_of_code);
  if (!cmap.overflow.empty()) {
    AddLine(report, "subfont: the made " + TagName(kTagCmap) + " table cannot be written: its " + cmap.overflow);
    return false;
  }
  written.push_back(Table{kTagCmap, cmap.bytes});
  return true;
}

bool HasCffOutlines(const std::vector<Table>& tables) {
  return std::any_of(tables.begin(), tables.end(), [](const Table& t) { return t.tag == kTagCff; });
}

// Whether FreeType, reading `made` from memory as the overlay does, finds as
// many glyphs as in `input` and sends each byte through the default map to
// the glyph that `input` has for the byte's character. This guards every
// made font, whatever in the input the copying of its tables missed; false
// with the first difference in `report`.
bool MadeFontMapsAsInput(FT_Library library, const Bytes& made, FT_Face input, const CodePage& page,
                         const char* in_path, std::string& report) {
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(library, made.data(), static_cast<FT_Long>(made.size()), 0, &face) != 0) {
    AddLine(report,
            StringFormat("subfont: the font made of %s is not one that FreeType can read; nothing written", in_path));
    return false;
  }
  bool same = true;
  if (face->num_glyphs != input->num_glyphs) {
    AddLine(report,
            StringFormat("subfont: the font made of %s has %ld glyphs where %s has %ld (its 'maxp', 'loca' "
                         "or outline tables are not read as in the input); nothing written",
                         in_path, static_cast<long>(face->num_glyphs), in_path, static_cast<long>(input->num_glyphs)));
    same = false;
  }
  unsigned differing = 0;
  std::string first;
  for (unsigned byte = 0; byte <= kLastMappedByte; ++byte) {
    const uint16_t character = MappedCharacter(page, byte);
    const FT_UInt wanted = character ? FT_Get_Char_Index(input, character) : 0;
    const FT_UInt got = FT_Get_Char_Index(face, byte);
    if (got == wanted) continue;
    if (!differing++) first = StringFormat("byte 0x%02X, U+%04X: glyph %u, not %u", byte, character, got, wanted);
  }
  if (differing) {
    AddLine(report, StringFormat("subfont: the font made of %s would map %u bytes to other glyphs than %s has for "
                                 "their characters (the first: %s); nothing written",
                                 in_path, differing, in_path, first.c_str()));
    same = false;
  }
  FT_Done_Face(face);
  return same;
}

// The made font's file, in memory: what MakeCodePageFont writes.
FontMakerStatus MakeFontBytes(FT_Library library, const CodePage& page, const std::string& font, const char* in_path,
                              Bytes& file, std::string& report) {
  FT_Face face = nullptr;
  std::vector<TableRecord> records;
  std::vector<Table> written;
  std::vector<uint16_t> glyph_of_code;
  FontMakerStatus status = kFontFailed;
  const bool opened = OpenFont(library, font, in_path, face, records, report);
  const CodePage* made_for = opened ? RecordedCodePage(face) : nullptr;
  if (!opened) {
    // named in the report
  } else if (made_for) {
    // Its map holds the page's characters at the bytes, no longer at their
    // codes, so a font made of it would map the bytes to nothing.
    AddLine(report,
            StringFormat("subfont: %s was made by subfont for %s; give it the original font", in_path, made_for->name));
  } else {
    const bool complete = MapBytesToGlyphs(face, page, in_path, glyph_of_code, report);
    const std::vector<Table> tables = CopyTables(font, records);
    std::string problem;
    if (!RebuildTables(tables, page, glyph_of_code, in_path, written, report)) {
      // named in the report
    } else if (!WriteSfnt(written, HasCffOutlines(tables) ? kSfntCff : kSfntTrueType, file, problem)) {
      AddLine(report, StringFormat("subfont: the font made of %s cannot be written: %s", in_path, problem.c_str()));
    } else if (MadeFontMapsAsInput(library, file, face, page, in_path, report)) {
      status = complete ? kFontMade : kFontMadeLacking;
    }
  }
  if (face) FT_Done_Face(face);
  if (status == kFontFailed) file.clear();
  return status;
}

// The font made of `font`, or kFontFailed.
FontMakerStatus MakeWithFreetype(const CodePage& page, const std::string& font, const char* in_path, Bytes& file,
                                 std::string& report) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) {
    AddLine(report, "subfont: FreeType cannot be started");
    return kFontFailed;
  }
  const FontMakerStatus status = MakeFontBytes(library, page, font, in_path, file, report);
  FT_Done_FreeType(library);
  return status;
}

}  // namespace

FontMakerStatus MakeCodePageFont(const FileIo& io, const CodePage& page, const char* in_path, const char* out_path,
                                 std::string& report) {
  // Read as every input is, through the tools' own open: it takes any name
  // the platform has (FreeType's open of a path takes the Windows ANSI code
  // page's), and never waits on a pipe.
  std::string font, error;
  if (!ReadWholeFile(io, in_path, font, error)) {
    AddLine(report, "subfont: " + error);
    return kFontFailed;
  }
  Bytes file;
  const FontMakerStatus status = MakeWithFreetype(page, font, in_path, file, report);
  if (status == kFontFailed) return status;
  if (!WriteOutputFile(io, out_path, std::string(file.begin(), file.end()), {in_path}, error)) {
    AddLine(report, "subfont: " + error);
    return kFontFailed;
  }
  return status;
}

FontMakerStatus MakeCodePageFontInMemory(const CodePage& page, const std::string& font, const char* name,
                                         std::string& made, std::string& report) {
  Bytes file;
  const FontMakerStatus status = MakeWithFreetype(page, font, name, file, report);
  made.assign(file.begin(), file.end());
  return status;
}

}  // namespace zamo::subfont
