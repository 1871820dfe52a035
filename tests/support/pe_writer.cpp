/*
 * Builds a 32-bit PE image in memory as one string and returns it. WritePe first gives each
 * section its address in memory, since the import and export sections hold addresses that depend
 * on where they load, then fills in the headers, and last appends the section bytes while writing
 * the section table. The Put functions overwrite bytes that already exist, so each buffer is sized
 * with zeros before its fields are set. ListNames stands apart and makes sorted, decorated
 * function names from the overlay's function list.
 */
#include "pe_writer.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "overlay/overlay.h"

namespace {

const uint32_t kFileAlignment = 0x200;      // bytes
const uint32_t kSectionAlignment = 0x1000;  // bytes
const uint32_t kMinHeadersBytes = 0x200;
const uint32_t kSectionHeaderBytes = 40;
const uint32_t kOptionalHeaderBytes = 224;
const uint32_t kPeOffset = 64;

// Little-endian, low byte first, and in place: the string must already reach past the field.
void Put16(std::string& b, size_t at, uint32_t v) {
  b[at] = static_cast<char>(v);
  b[at + 1] = static_cast<char>(v >> 8);
}
void Put32(std::string& b, size_t at, uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}
// Rounds up to a multiple of `a`: 0x201 with 0x200 gives 0x400, while 0 and exact multiples stay
// as they are.
uint32_t Align(uint32_t v, uint32_t a) { return (v + a - 1) / a * a; }

struct Section {
  const char* name;
  std::string bytes;
  uint32_t rva;
};

// Lays out 20-byte descriptors closed by a zero one, then a lookup and an address table for each
// DLL, each closed by a zero entry, then the strings. One DLL with two functions has its tables at
// 40 and 52 and its strings from 64. `base` must be the RVA the section will load at.
std::string ImportSection(const std::vector<PeWriterImport>& imports, uint32_t base) {
  size_t at = (imports.size() + 1) * 20;
  std::vector<size_t> lookup, address;
  for (const PeWriterImport& import : imports) {
    lookup.push_back(at);
    at += (import.functions.size() + 1) * 4;
    address.push_back(at);
    at += (import.functions.size() + 1) * 4;
  }
  std::string b(at, '\0');
  for (size_t i = 0; i < imports.size(); ++i) {
    for (size_t j = 0; j < imports[i].functions.size(); ++j) {
      const std::string& f = imports[i].functions[j];
      uint32_t value;
      if (f[0] == '#') {
        // The top bit marks an import by ordinal: "#12" becomes 0x8000000C and needs no name.
        value = 0x80000000u | static_cast<uint32_t>(atoi(f.c_str() + 1));
      } else {
        // Taken before the append, so it points at the two zero hint bytes in front of the name.
        value = base + static_cast<uint32_t>(b.size());
        b += std::string(2, '\0') + f + '\0';
        if (b.size() % 2) b += '\0';
      }
      // Both tables start out equal; on loading, the address table is overwritten with the
      // functions' real addresses, and the lookup table keeps the names.
      Put32(b, lookup[i] + 4 * j, value);
      Put32(b, address[i] + 4 * j, value);
    }
    const uint32_t name = base + static_cast<uint32_t>(b.size());
    b += imports[i].dll + '\0';
    Put32(b, i * 20, base + static_cast<uint32_t>(lookup[i]));
    Put32(b, i * 20 + 12, name);
    Put32(b, i * 20 + 16, base + static_cast<uint32_t>(address[i]));
  }
  return b;
}

// A 40-byte directory, then the tables of functions, name pointers and ordinals, then the strings:
// three names put the tables at 40, 52 and 64 and the strings from 70. Names aren't sorted here,
// though the Windows loader searches them by halving, so a DLL meant to be loaded needs them
// passed in byte order.
std::string ExportSection(const std::string& dll, const std::vector<std::string>& names, uint32_t base, uint32_t code) {
  const size_t count = names.size();
  const size_t functions = 40, pointers = functions + 4 * count, ordinals = pointers + 4 * count;
  std::string b(ordinals + 2 * count, '\0');
  Put32(b, 12, base + static_cast<uint32_t>(b.size()));
  b += dll + '\0';
  Put32(b, 16, 1);
  Put32(b, 20, static_cast<uint32_t>(count));
  Put32(b, 24, static_cast<uint32_t>(count));
  Put32(b, 28, base + static_cast<uint32_t>(functions));
  Put32(b, 32, base + static_cast<uint32_t>(pointers));
  Put32(b, 36, base + static_cast<uint32_t>(ordinals));
  for (size_t i = 0; i < count; ++i) {
    Put32(b, functions + 4 * i, code);
    Put32(b, pointers + 4 * i, base + static_cast<uint32_t>(b.size()));
    // An index into the function table, without the ordinal base of 1 set above: the first name
    // has index 0 and ordinal 1.
    Put16(b, ordinals + 2 * i, static_cast<uint32_t>(i));
    b += names[i] + '\0';
  }
  return b;
}

}  // namespace

std::string WritePe(const PeContents& contents) {
  // The headers end behind the section table, and the sections load behind
  // the headers.
  const size_t table_offset = kPeOffset + 4 + 20 + kOptionalHeaderBytes;
  const uint32_t section_count =
      1 + !contents.data.empty() + !contents.imports.empty() + !contents.export_dll.empty() + contents.empty_sections;
  // The table starts at 64 + 4 + 20 + 224 = 312. Five sections end it at exactly 512, so the
  // headers take 0x200 bytes; a sixth makes them 0x400.
  const uint32_t headers_bytes =
      std::max(kMinHeadersBytes,
               Align(static_cast<uint32_t>(table_offset) + section_count * kSectionHeaderBytes, kFileAlignment));
  std::vector<Section> sections;
  uint32_t rva = Align(headers_bytes, kSectionAlignment);
  // Places a section at the current `rva` and moves `rva` to the next aligned address, so the
  // order of the calls is the order in memory.
  auto add = [&](const char* name, std::string bytes) {
    sections.push_back({name, std::move(bytes), rva});
    rva += Align(static_cast<uint32_t>(sections.back().bytes.size()), kSectionAlignment);
  };
  const uint32_t code = rva;
  // 0xC3 is the x86 return instruction, so the entry point and every export return at once.
  add(".text", std::string(16, '\xC3'));
  if (!contents.data.empty()) add(".rdata", contents.data);
  uint32_t import_rva = 0, export_rva = 0;
  if (!contents.imports.empty()) {
    import_rva = rva;
    // ImportSection gets the same `rva` that `add` then records, because the argument is evaluated
    // before `add` moves it on.
    add(".idata", ImportSection(contents.imports, rva));
  }
  if (!contents.export_dll.empty()) {
    export_rva = rva;
    add(".edata", ExportSection(contents.export_dll, contents.exports, rva, code));
  }

  std::string b(headers_bytes, '\0');
  b[0] = 'M';
  b[1] = 'Z';
  Put32(b, 0x3C, kPeOffset);
  // The length is given because a plain C string would end at the first zero byte.
  b.replace(kPeOffset, 4, std::string("PE\0\0", 4));
  const size_t header = kPeOffset + 4, optional = header + 20;
  Put16(b, header, 0x014C);
  Put16(b, header + 2, section_count);
  Put16(b, header + 16, kOptionalHeaderBytes);
  Put16(b, header + 18, 0x0102 | (contents.dll ? 0x2000 : 0));
  Put16(b, optional, 0x010B);
  Put32(b, optional + 16, code);                                  // entry point
  Put32(b, optional + 28, contents.dll ? 0x10000000 : 0x400000);  // image base
  Put32(b, optional + 32, kSectionAlignment);
  Put32(b, optional + 36, kFileAlignment);
  Put16(b, optional + 40, 4);    // operating system version
  Put16(b, optional + 48, 4);    // subsystem version
  // By now `rva` is the aligned end of the last section with bytes.
  Put32(b, optional + 56, rva);  // image size
  Put32(b, optional + 60, headers_bytes);
  Put16(b, optional + 68, 3);  // console
  // Sixteen directories of 8 bytes from offset 96 end at 224, which is kOptionalHeaderBytes.
  Put32(b, optional + 92, 16);
  Put32(b, optional + 96, export_rva);
  Put32(b, optional + 100, export_rva ? 40 : 0);
  Put32(b, optional + 104, import_rva);
  Put32(b, optional + 108, import_rva ? 20 : 0);

  size_t table = table_offset;
  for (const Section& s : sections) {
    // The end of the string is the section's file offset; it is aligned because the headers and
    // each section before it were padded to kFileAlignment.
    const uint32_t raw = static_cast<uint32_t>(b.size());
    const uint32_t raw_size = Align(static_cast<uint32_t>(s.bytes.size()), kFileAlignment);
    b.replace(table, strlen(s.name), s.name);
    Put32(b, table + 8, static_cast<uint32_t>(s.bytes.size()));
    Put32(b, table + 12, s.rva);
    Put32(b, table + 16, raw_size);
    Put32(b, table + 20, raw);
    Put32(b, table + 36, 0x40000040);  // initialised data, readable
    b += s.bytes + std::string(raw_size - s.bytes.size(), '\0');
    table += kSectionHeaderBytes;
  }
  // These have no size in memory or in the file, so they all share the address behind the last
  // section and append nothing.
  for (uint32_t i = 0; i < contents.empty_sections; ++i) {
    b.replace(table, 4, ".bss");
    Put32(b, table + 12, rva);
    Put32(b, table + 36, 0xC0000080);  // uninitialised data, readable, writable
    table += kSectionHeaderBytes;
  }
  return b;
}

std::vector<std::string> ListNames(const char* word) {
  std::vector<std::string> names;
// A function of three words listed as Fn gives "_<word>Fn@12", at four bytes a word.
#define PE_WRITER_NAME(name, words) names.push_back("_" + std::string(word) + #name "@" + std::to_string(4 * words));
  VIDEO_LIBRARY_FUNCTIONS(PE_WRITER_NAME)
#undef PE_WRITER_NAME
  std::sort(names.begin(), names.end());
  return names;
}
