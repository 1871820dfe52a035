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

namespace zamo::zamocheck {

struct PeSection {
  std::string name;  // as the section table holds it, long names resolved
  uint32_t virtual_address;
  uint32_t virtual_size;
  uint32_t raw_offset;  // file offset of its bytes
  uint32_t raw_size;    // bytes of it in the file
};

// A text of the image and where its first byte lies in the file.
struct PeName {
  std::string text;
  uint64_t offset;
};

struct PeImportedFunction {
  bool by_ordinal;
  uint16_t ordinal;  // when by_ordinal
  PeName name;       // when not by_ordinal
};

struct PeImport {
  PeName dll;
  std::vector<PeImportedFunction> functions;
};

struct PeImage {
  bool is_dll;
  uint32_t headers_size;            // bytes of the headers, which load at RVA 0
  std::vector<PeSection> sections;  // in table order
  std::vector<PeImport> imports;    // in directory order
  bool has_exports;
  PeName export_dll;            // the name the export directory carries
  std::vector<PeName> exports;  // the export name table, in table order
};

// Reads `size` bytes at `bytes` as a 32-bit x86 PE image. Returns true with
// `image` filled; false with `error` set to a one-line text that begins with
// the table at fault ("import directory: ...").
bool ReadPeImage(const uint8_t* bytes, size_t size, PeImage* image, std::string* error);

// Places (file offsets or RVAs) cut into pieces at every section's first
// and end place, each piece with the section that holds it. A lookup is a
// binary search, so a table of n sections costs n log n once and log n per
// place, where a walk of the table costs n per place.
struct PeSpanIndex {
  std::vector<uint64_t> bounds;  // ascending; piece i is [bounds[i], bounds[i + 1])
  std::vector<size_t> owners;    // piece i's section (table index), or kNoSection; one fewer than bounds
};

const size_t kNoSection = SIZE_MAX;

struct PeSectionIndex {
  PeSpanIndex in_file;    // the bytes in the file: raw offset, raw size
  PeSpanIndex in_memory;  // the RVAs: virtual address, virtual size (the raw size where it is 0)
};

// Sorts `sections` once by where they lie. Where sections overlap, as in a
// hostile file, a piece belongs to the first of them in table order, which
// is what a walk of the table in its order finds. Sections of no bytes hold
// nothing.
PeSectionIndex IndexSections(const std::vector<PeSection>& sections);

// The table index of the section of `index` that holds `place`, or kNoSection.
size_t SectionHolding(const PeSpanIndex& index, uint64_t place);

// The section whose bytes in the file hold `offset`, or null. `index` is
// IndexSections(image.sections).
const PeSection* SectionAtOffset(const PeImage& image, const PeSectionIndex& index, uint64_t offset);

// An offset or an RVA as the messages about an image write it: "0x4f402".
std::string Hex(uint64_t value);

}  // namespace zamo::zamocheck
