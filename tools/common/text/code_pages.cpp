// Lookup over the generated code-page tables.
#include "code_pages.h"

#include <string.h>

#include <string>

#include "ascii_case.h"
#include "tools/common/text/generated/code_page_tables.h"

namespace zamo {

namespace {

// Counted from the array itself, so a regenerated table of another length needs no change here.
const size_t kCodePageTotal = sizeof kCodePageList / sizeof kCodePageList[0];

}  // namespace

const CodePage* FindCodePage(const char* name) {
  if (!name) return nullptr;
  // The Windows code pages are often called by their number alone.
  std::string windows_alias;
  // "CP1250" gives "windows-1250": the two letters are skipped and the rest is appended. For other
  // names the alias stays empty and is not compared.
  if (StartsWithNoCase(name, "cp")) {
    windows_alias = std::string("windows-") + (name + 2);
  }
  for (size_t i = 0; i < kCodePageTotal; ++i) {
    const char* known = kCodePageList[i]->name;
    if (EqualsNoCase(name, known)) return kCodePageList[i];
    if (!windows_alias.empty() && EqualsNoCase(windows_alias, known)) return kCodePageList[i];
  }
  return nullptr;
}

size_t CodePageCount() { return kCodePageTotal; }

// The index is not checked, so it must be below CodePageCount().
const CodePage& CodePageAt(size_t index) { return *kCodePageList[index]; }

const char* CodePageNames() {
  // Built on the first call and kept, so the returned pointer outlives the call.
  static std::string names;
  if (names.empty()) {
    for (size_t i = 0; i < kCodePageTotal; ++i) {
      if (i) names += ", ";
      names += kCodePageList[i]->name;
    }
  }
  return names.c_str();
}

int EncodeInCodePage(const CodePage& page, uint32_t character) {
  // Undefined bytes hold this same value in the table, so the search would otherwise return the
  // first of them as a match.
  if (character == kNoCharacter) return -1;
  for (int byte = 0; byte < 256; ++byte) {
    if (page.to_unicode[byte] == character) return byte;
  }
  return -1;
}

bool IsControlCharacter(uint32_t character) { return character < 0x20 || (character >= 0x7F && character <= 0x9F); }

}  // namespace zamo
