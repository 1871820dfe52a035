// The PE reader. All arithmetic on offsets and sizes is done in 64 bits, so
// no sum of two 32-bit fields can wrap around, and every read goes through
// the bounds checks of ImageBytes.
#include "pe_image.h"

#include <string.h>

#include <algorithm>
#include <functional>
#include <queue>

#include "tools/common/text/string_format.h"

namespace zamo::zamocheck {

namespace {

// The DOS header: its signature, and where it keeps the PE header's offset.
const uint16_t kDosSignature = 0x5A4D;  // "MZ"
const uint64_t kDosHeaderBytes = 64;
const uint64_t kPeOffsetField = 0x3C;
const uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
const uint64_t kFileHeaderBytes = 20;
const uint16_t kMachineI386 = 0x014C;
const uint16_t kCharacteristicDll = 0x2000;
// The 32-bit optional header: its magic, where it keeps the headers' size
// and the number of data directories, and where those begin.
const uint16_t kPe32Magic = 0x010B;
const uint16_t kPe32PlusMagic = 0x020B;
const uint64_t kSizeOfHeadersField = 60;
const uint64_t kDirectoryCountField = 92;
const uint64_t kDirectoriesOffset = 96;
const uint64_t kDirectoryBytes = 8;
const uint32_t kExportDirectoryIndex = 0;
const uint32_t kImportDirectoryIndex = 1;
const uint64_t kSectionHeaderBytes = 40;
const uint64_t kSectionNameBytes = 8;
const uint64_t kSymbolBytes = 18;
const uint64_t kImportDescriptorBytes = 20;
const uint64_t kExportDirectoryBytes = 40;
const uint32_t kOrdinalFlag = 0x80000000u;
const uint64_t kHintBytes = 2;
// Longer names than these are taken as a sign of a broken table: no
// compiler makes them, and they bound the work a hostile file can cause.
const size_t kMaxNameBytes = 4096;
const size_t kMaxImportedFunctions = 65536;
const uint64_t kMaxImportedDlls = 65536;
const uint32_t kMaxExportedNames = 65536;

struct ImageBytes {
  const uint8_t* data;
  uint64_t size;

  bool Has(uint64_t offset, uint64_t bytes) const { return offset <= size && bytes <= size - offset; }
  uint16_t U16(uint64_t offset) const { return static_cast<uint16_t>(data[offset] | data[offset + 1] << 8); }
  uint32_t U32(uint64_t offset) const {
    return data[offset] | data[offset + 1] << 8 | data[offset + 2] << 16 | uint32_t(data[offset + 3]) << 24;
  }
};

// Where an RVA lies in the file, and how many of the file's bytes from there
// still belong to the same section (or to the headers).
struct FileSpan {
  uint64_t offset;
  uint64_t bytes;
};

// `rvas` is the image's sections indexed by RVA. The first section in table
// order whose RVAs hold `rva` decides, even when its bytes in the file end
// before it.
bool FindRva(const ImageBytes& file, const PeImage& image, const PeSpanIndex& rvas, uint32_t rva, FileSpan* span) {
  const size_t at = SectionHolding(rvas, rva);
  if (at != kNoSection) {
    const PeSection& section = image.sections[at];
    uint64_t into = rva - uint64_t(section.virtual_address);
    // Beyond its raw data a section is zero-filled memory, not the file.
    if (into >= section.raw_size) return false;
    uint64_t end = uint64_t(section.raw_offset) + section.raw_size;
    if (end > file.size) end = file.size;
    span->offset = section.raw_offset + into;
    if (span->offset >= end) return false;
    span->bytes = end - span->offset;
    return true;
  }
  if (rva < image.headers_size && rva < file.size) {
    span->offset = rva;
    uint64_t end = image.headers_size < file.size ? image.headers_size : file.size;
    span->bytes = end - rva;
    return true;
  }
  return false;
}

// The zero-terminated text at `offset`, within `bytes` bytes of the file.
bool ReadText(const ImageBytes& file, uint64_t offset, uint64_t bytes, PeName* name) {
  uint64_t limit = bytes < kMaxNameBytes + 1 ? bytes : kMaxNameBytes + 1;
  const void* end = memchr(file.data + offset, 0, limit);
  if (!end) return false;
  name->text.assign(reinterpret_cast<const char*>(file.data + offset),
                    static_cast<const uint8_t*>(end) - (file.data + offset));
  name->offset = offset;
  return true;
}

bool ReadTextAtRva(const ImageBytes& file, const PeImage& image, const PeSpanIndex& rvas, uint32_t rva, PeName* name) {
  FileSpan span;
  return FindRva(file, image, rvas, rva, &span) && ReadText(file, span.offset, span.bytes, name);
}

// The places [first, end) of one section, in the file or in memory.
struct Span {
  uint64_t first, end;
};

// One sweep over the bounds in ascending order: the sections open at a bound
// wait in a heap with the lowest table index on top, and one that has ended
// leaves it when it comes to the top.
PeSpanIndex IndexSpans(const std::vector<Span>& spans) {
  PeSpanIndex index;
  std::vector<size_t> by_first;
  for (size_t i = 0; i < spans.size(); ++i) {
    if (spans[i].first >= spans[i].end) continue;
    by_first.push_back(i);
    index.bounds.push_back(spans[i].first);
    index.bounds.push_back(spans[i].end);
  }
  std::sort(index.bounds.begin(), index.bounds.end());
  index.bounds.erase(std::unique(index.bounds.begin(), index.bounds.end()), index.bounds.end());
  std::stable_sort(by_first.begin(), by_first.end(),
                   [&](size_t a, size_t b) { return spans[a].first < spans[b].first; });
  std::priority_queue<size_t, std::vector<size_t>, std::greater<size_t>> open;
  size_t next = 0;
  for (size_t piece = 0; piece + 1 < index.bounds.size(); ++piece) {
    const uint64_t place = index.bounds[piece];
    while (next < by_first.size() && spans[by_first[next]].first == place) open.push(by_first[next++]);
    while (!open.empty() && spans[open.top()].end <= place) open.pop();
    index.owners.push_back(open.empty() ? kNoSection : open.top());
  }
  return index;
}

bool Fail(std::string* error, const std::string& text) {
  *error = text;
  return false;
}

bool ReadSections(const ImageBytes& file, uint64_t table, uint16_t count, uint32_t symbols_offset,
                  uint32_t symbol_count, PeImage* image, std::string* error) {
  if (!file.Has(table, count * kSectionHeaderBytes)) {
    return Fail(error, "section table: its " + std::to_string(count) + " entries run past the end of the file");
  }
  // Names longer than eight bytes stand in the string table behind the
  // symbols, and the section table holds "/" and their offset there.
  const uint64_t strings = symbols_offset + symbol_count * kSymbolBytes;
  for (uint16_t i = 0; i < count; ++i) {
    const uint64_t at = table + i * kSectionHeaderBytes;
    PeSection section;
    const char* raw_name = reinterpret_cast<const char*>(file.data + at);
    section.name.assign(raw_name, strnlen(raw_name, kSectionNameBytes));
    section.virtual_size = file.U32(at + 8);
    section.virtual_address = file.U32(at + 12);
    section.raw_size = file.U32(at + 16);
    section.raw_offset = file.U32(at + 20);
    if (section.raw_size != 0 && !file.Has(section.raw_offset, 1)) {
      return Fail(error, "section table: section " + std::to_string(i + 1) + "'s data begins at " +
                             Hex(section.raw_offset) + ", past the end of the file");
    }
    if (section.name.size() > 1 && section.name[0] == '/' && symbols_offset != 0) {
      uint64_t offset = 0;
      for (size_t k = 1; k < section.name.size(); ++k) {
        char c = section.name[k];
        if (c < '0' || c > '9')
          return Fail(error,
                      "section table: section " + std::to_string(i + 1) + "'s long name is not \"/\" and a number");
        offset = offset * 10 + uint64_t(c - '0');
      }
      PeName long_name;
      if (!file.Has(strings + offset, 1) ||
          !ReadText(file, strings + offset, file.size - (strings + offset), &long_name)) {
        return Fail(error, "section table: section " + std::to_string(i + 1) +
                               "'s long name lies outside the file's string table");
      }
      section.name = long_name.text;
    }
    image->sections.push_back(section);
  }
  return true;
}

bool ReadImports(const ImageBytes& file, const PeSpanIndex& rvas, uint32_t directory_rva, PeImage* image,
                 std::string* error) {
  size_t functions = 0;
  for (uint64_t entry = 0;; ++entry) {
    if (entry == kMaxImportedDlls) {
      return Fail(error, "import directory: more than " + std::to_string(kMaxImportedDlls) + " entries");
    }
    const uint64_t rva = directory_rva + entry * kImportDescriptorBytes;
    FileSpan span;
    if (rva > UINT32_MAX || !FindRva(file, *image, rvas, uint32_t(rva), &span) || span.bytes < kImportDescriptorBytes) {
      return Fail(error, "import directory: entry " + std::to_string(entry + 1) + " at RVA " + Hex(rva) +
                             " lies outside the file");
    }
    const uint32_t lookup_table = file.U32(span.offset);
    const uint32_t name_rva = file.U32(span.offset + 12);
    const uint32_t address_table = file.U32(span.offset + 16);
    if (lookup_table == 0 && address_table == 0) return true;

    PeImport import;
    if (!ReadTextAtRva(file, *image, rvas, name_rva, &import.dll)) {
      return Fail(error, "import directory: entry " + std::to_string(entry + 1) + "'s DLL name at RVA " +
                             Hex(name_rva) + " lies outside the file or has no end");
    }
    // The lookup table names the functions; where a linker left it out, the
    // address table holds the same before the loader binds it.
    const uint32_t thunks = lookup_table != 0 ? lookup_table : address_table;
    for (uint64_t k = 0;; ++k) {
      const uint64_t thunk_rva = thunks + k * 4;
      FileSpan thunk;
      if (thunk_rva > UINT32_MAX || !FindRva(file, *image, rvas, uint32_t(thunk_rva), &thunk) || thunk.bytes < 4) {
        return Fail(error, "import directory: entry " + std::to_string(entry + 1) + "'s function list at RVA " +
                               Hex(thunks) + " runs outside the file");
      }
      const uint32_t value = file.U32(thunk.offset);
      if (value == 0) break;
      if (++functions > kMaxImportedFunctions) {
        return Fail(error, "import directory: more than " + std::to_string(kMaxImportedFunctions) + " functions");
      }
      PeImportedFunction function = {};
      if (value & kOrdinalFlag) {
        function.by_ordinal = true;
        function.ordinal = static_cast<uint16_t>(value);
      } else {
        FileSpan hint;
        if (!FindRva(file, *image, rvas, value, &hint) || hint.bytes <= kHintBytes ||
            !ReadText(file, hint.offset + kHintBytes, hint.bytes - kHintBytes, &function.name)) {
          return Fail(error, "import directory: function " + std::to_string(k + 1) + " of entry " +
                                 std::to_string(entry + 1) + " has its name at RVA " + Hex(value) +
                                 ", outside the file or without an end");
        }
      }
      import.functions.push_back(function);
    }
    image->imports.push_back(import);
  }
}

bool ReadExports(const ImageBytes& file, const PeSpanIndex& rvas, uint32_t directory_rva, PeImage* image,
                 std::string* error) {
  FileSpan span;
  if (!FindRva(file, *image, rvas, directory_rva, &span) || span.bytes < kExportDirectoryBytes) {
    return Fail(error, "export directory: at RVA " + Hex(directory_rva) + " it lies outside the file");
  }
  const uint32_t name_rva = file.U32(span.offset + 12);
  const uint32_t name_count = file.U32(span.offset + 24);
  const uint32_t names_rva = file.U32(span.offset + 32);
  if (!ReadTextAtRva(file, *image, rvas, name_rva, &image->export_dll)) {
    return Fail(error,
                "export directory: the DLL name at RVA " + Hex(name_rva) + " lies outside the file or has no end");
  }
  image->has_exports = true;
  if (name_count == 0) return true;
  if (name_count > kMaxExportedNames) {
    return Fail(error, "export directory: " + std::to_string(name_count) + " names, more than " +
                           std::to_string(kMaxExportedNames));
  }
  FileSpan names;
  if (!FindRva(file, *image, rvas, names_rva, &names) || names.bytes / 4 < name_count) {
    return Fail(error, "export directory: its name table of " + std::to_string(name_count) + " entries at RVA " +
                           Hex(names_rva) + " runs outside the file");
  }
  for (uint32_t i = 0; i < name_count; ++i) {
    PeName name;
    const uint32_t rva = file.U32(names.offset + uint64_t(i) * 4);
    if (!ReadTextAtRva(file, *image, rvas, rva, &name)) {
      return Fail(error, "export directory: name " + std::to_string(i + 1) + " at RVA " + Hex(rva) +
                             " lies outside the file or has no end");
    }
    image->exports.push_back(name);
  }
  return true;
}

}  // namespace

std::string Hex(uint64_t value) { return StringFormat("0x%llx", static_cast<unsigned long long>(value)); }

bool ReadPeImage(const uint8_t* bytes, size_t size, PeImage* image, std::string* error) {
  *image = PeImage{};
  error->clear();
  const ImageBytes file = {bytes, size};
  if (!file.Has(0, kDosHeaderBytes) || file.U16(0) != kDosSignature) {
    return Fail(error, "DOS header: missing, this is not a Windows program");
  }
  const uint64_t pe = file.U32(kPeOffsetField);
  if (!file.Has(pe, 4 + kFileHeaderBytes) || file.U32(pe) != kPeSignature) {
    return Fail(error, "PE header: missing, this is not a Windows program");
  }
  const uint64_t header = pe + 4;
  const uint16_t machine = file.U16(header);
  const uint16_t section_count = file.U16(header + 2);
  const uint32_t symbols_offset = file.U32(header + 8);
  const uint32_t symbol_count = file.U32(header + 12);
  const uint16_t optional_size = file.U16(header + 16);
  image->is_dll = (file.U16(header + 18) & kCharacteristicDll) != 0;

  const uint64_t optional = header + kFileHeaderBytes;
  if (optional_size < kDirectoriesOffset || !file.Has(optional, optional_size)) {
    uint16_t magic = file.Has(optional, 2) ? file.U16(optional) : 0;
    if (magic == kPe32PlusMagic) return Fail(error, "optional header: a 64-bit image, not a 32-bit one");
    return Fail(error,
                "optional header: " + std::to_string(optional_size) + " bytes, too short or past the end of the file");
  }
  const uint16_t magic = file.U16(optional);
  if (magic != kPe32Magic) {
    return Fail(error, magic == kPe32PlusMagic ? "optional header: a 64-bit image, not a 32-bit one"
                                               : "optional header: magic " + Hex(magic) + ", not a 32-bit image");
  }
  if (machine != kMachineI386) {
    return Fail(error, "file header: machine " + Hex(machine) + ", not 32-bit x86");
  }
  image->headers_size = file.U32(optional + kSizeOfHeadersField);
  uint64_t directory_count = file.U32(optional + kDirectoryCountField);
  const uint64_t room = (optional_size - kDirectoriesOffset) / kDirectoryBytes;
  if (directory_count > room) directory_count = room;

  if (!ReadSections(file, optional + optional_size, section_count, symbols_offset, symbol_count, image, error)) {
    return false;
  }
  auto directory_rva = [&](uint32_t index) -> uint32_t {
    return index < directory_count ? file.U32(optional + kDirectoriesOffset + index * kDirectoryBytes) : 0;
  };
  // Every RVA of the directories is looked up in the section table: sorted
  // once, each look-up is a binary search.
  const PeSpanIndex rvas = IndexSections(image->sections).in_memory;
  const uint32_t imports = directory_rva(kImportDirectoryIndex);
  if (imports != 0 && !ReadImports(file, rvas, imports, image, error)) return false;
  const uint32_t exports = directory_rva(kExportDirectoryIndex);
  if (exports != 0 && !ReadExports(file, rvas, exports, image, error)) return false;
  return true;
}

PeSectionIndex IndexSections(const std::vector<PeSection>& sections) {
  PeSectionIndex index;
  std::vector<Span> in_file, in_memory;
  for (const PeSection& section : sections) {
    in_file.push_back({section.raw_offset, uint64_t(section.raw_offset) + section.raw_size});
    const uint64_t extent = section.virtual_size != 0 ? section.virtual_size : section.raw_size;
    in_memory.push_back({section.virtual_address, section.virtual_address + extent});
  }
  index.in_file = IndexSpans(in_file);
  index.in_memory = IndexSpans(in_memory);
  return index;
}

size_t SectionHolding(const PeSpanIndex& index, uint64_t place) {
  auto after = std::upper_bound(index.bounds.begin(), index.bounds.end(), place);
  if (after == index.bounds.begin() || after == index.bounds.end()) return kNoSection;
  return index.owners[size_t(after - index.bounds.begin()) - 1];
}

const PeSection* SectionAtOffset(const PeImage& image, const PeSectionIndex& index, uint64_t offset) {
  const size_t at = SectionHolding(index.in_file, offset);
  return at == kNoSection ? nullptr : &image.sections[at];
}

}  // namespace zamo::zamocheck
