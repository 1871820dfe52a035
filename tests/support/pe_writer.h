// A small writer of 32-bit PE images for zamocheck's tests: a program or a
// DLL with the imports, exports and data asked for, laid out as a linker
// lays them out (headers, .text, .rdata, .idata, .edata, then any empty
// sections), and nothing else.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct PeWriterImport {
  std::string dll;
  std::vector<std::string> functions;  // "#12" imports ordinal 12
};

struct PeContents {
  bool dll;
  std::vector<PeWriterImport> imports;
  std::string export_dll;            // empty: no export directory
  std::vector<std::string> exports;  // in the order given
  std::string data;                  // the bytes of .rdata
  uint32_t empty_sections;           // sections of no bytes behind the others, each named .bss
};

// File offset of the import directory's RVA in every image the writer makes.
const uint32_t kPeWriterImportDirectoryField = 64 + 4 + 20 + 96 + 8;

std::string WritePe(const PeContents& contents);

// The decorated names "_<word><Fn>@<bytes>" of the one list, in byte order.
std::vector<std::string> ListNames(const char* word);
