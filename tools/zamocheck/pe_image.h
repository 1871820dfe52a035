// Reading a 32-bit Windows program or DLL (a PE image) as far as zamocheck
// needs it: the section table, the import directory and the export names.
//
// Every file is taken to be hostile: each offset, size and count is checked
// against the file before anything is read through it, nothing outside the
// bytes handed in is ever read, and anything malformed gives an error that
// names the table it was found in. Nothing else of the image is looked at.
//
// Glossary
//   RVA          an address relative to the image's base once loaded; the
//                section table says where in the file it lies
//   descriptor   one entry of the import directory: a DLL and its functions
//   hint/name    an imported function's entry: a 16-bit hint, then the name
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

struct PeSection {
  std::string name;         // as the section table holds it, long names resolved
  uint32_t virtual_address;
  uint32_t virtual_size;
  uint32_t raw_offset;      // file offset of its bytes
  uint32_t raw_size;        // bytes of it in the file
};

// A text of the image and where its first byte lies in the file.
struct PeName {
  std::string text;
  uint64_t offset;
};

struct PeImportedFunction {
  bool by_ordinal;
  uint16_t ordinal;         // when by_ordinal
  PeName name;              // when not by_ordinal
};

struct PeImport {
  PeName dll;
  std::vector<PeImportedFunction> functions;
};

struct PeImage {
  bool is_dll;
  uint32_t headers_size;             // bytes of the headers, which load at RVA 0
  std::vector<PeSection> sections;   // in table order
  std::vector<PeImport> imports;     // in directory order
  bool has_exports;
  PeName export_dll;                 // the name the export directory carries
  std::vector<PeName> exports;       // the export name table, in table order
};

// Reads `size` bytes at `bytes` as a 32-bit x86 PE image. Returns true with
// `image` filled; false with `error` set to a one-line text that begins with
// the table at fault ("import directory: ...").
bool ReadPeImage(const uint8_t* bytes, size_t size, PeImage* image, std::string* error);

// The section whose bytes in the file hold `offset`, or null.
const PeSection* SectionAtOffset(const PeImage& image, uint64_t offset);

// An offset or an RVA as the messages about an image write it: "0x4f402".
std::string Hex(uint64_t value);
