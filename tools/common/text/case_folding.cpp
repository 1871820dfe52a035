// Simple case folding by a search of the generated table.
#include "case_folding.h"

#include <algorithm>
#include <iterator>

#include "tools/common/text/generated/case_folding_tables.h"
#include "utf8.h"

namespace zamo {

char32_t FoldCaseOf(char32_t c) {
  const CaseFoldingPair* end = std::end(kSimpleCaseFolding);
  // The binary search needs the table sorted by ascending `character`; a character without an
  // entry folds to itself.
  const CaseFoldingPair* found =
      std::lower_bound(std::begin(kSimpleCaseFolding), end, c,
                       [](const CaseFoldingPair& pair, char32_t wanted) { return pair.character < uint32_t(wanted); });
  return found != end && found->character == uint32_t(c) ? char32_t(found->folded) : c;
}

std::string FoldCase(const std::string& name) {
  std::string folded;
  folded.reserve(name.size());
  for (size_t at = 0; at < name.size();) {
    char32_t c = 0;
    const size_t length = DecodeUtf8At(name, at, &c);
    // A length of 0 marks a byte that doesn't decode. It is copied unchanged and stepped over, so
    // a name with damaged UTF-8 keeps that byte and the loop still advances.
    if (length == 0) {
      folded += name[at++];
      continue;
    }
    AppendUtf8(folded, FoldCaseOf(c));
    at += length;
  }
  return folded;
}

}  // namespace zamo
