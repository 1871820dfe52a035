// Lookup over the generated code-page tables.
#include "code_pages.h"

#include <string.h>

#include <string>

#include "tools/common/text/generated/code_page_tables.h"

namespace zamo {

namespace {

const size_t kCodePageTotal = sizeof kCodePageList / sizeof kCodePageList[0];

bool SameIgnoringCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    char x = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a - 'A' + 'a') : *a;
    char y = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b - 'A' + 'a') : *b;
    if (x != y) return false;
  }
  return *a == *b;
}

}  // namespace

const CodePage* FindCodePage(const char* name) {
  if (!name) return nullptr;
  // The Windows code pages are often called by their number alone.
  std::string windows_alias;
  if ((name[0] == 'c' || name[0] == 'C') && (name[1] == 'p' || name[1] == 'P')) {
    windows_alias = std::string("windows-") + (name + 2);
  }
  for (size_t i = 0; i < kCodePageTotal; ++i) {
    const char* known = kCodePageList[i]->name;
    if (SameIgnoringCase(name, known)) return kCodePageList[i];
    if (!windows_alias.empty() && SameIgnoringCase(windows_alias.c_str(), known)) return kCodePageList[i];
  }
  return nullptr;
}

size_t CodePageCount() { return kCodePageTotal; }

const CodePage& CodePageAt(size_t index) { return *kCodePageList[index]; }

const char* CodePageNames() {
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
  if (character == kNoCharacter) return -1;
  for (int byte = 0; byte < 256; ++byte) {
    if (page.to_unicode[byte] == character) return byte;
  }
  return -1;
}

bool IsControlCharacter(uint32_t character) { return character < 0x20 || (character >= 0x7F && character <= 0x9F); }

}  // namespace zamo
