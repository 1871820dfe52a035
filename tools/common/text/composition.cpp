// Canonical composition over the generated tables.
#include "composition.h"

#include <algorithm>
#include <vector>

#include "tools/common/text/generated/composition_tables.h"

namespace zamo {

namespace {

const size_t kDecompositionCount = sizeof kCanonicalDecompositions / sizeof kCanonicalDecompositions[0];
const size_t kClassRunCount = sizeof kCombiningClasses / sizeof kCombiningClasses[0];
// No character below this one has a combining class, a decomposition other
// than its own composition, or a part in a composition other than as its
// first: text below it is composed already.
const char32_t kFirstCombiningMark = 0x0300;

const CanonicalDecomposition* DecompositionOf(char32_t c) {
  const CanonicalDecomposition* end = kCanonicalDecompositions + kDecompositionCount;
  const CanonicalDecomposition* found = std::lower_bound(
      kCanonicalDecompositions, end, c, [](const CanonicalDecomposition& d, char32_t x) { return d.character < x; });
  return found != end && found->character == c ? found : nullptr;
}

void AppendDecomposed(char32_t c, std::u32string& out) {
  const CanonicalDecomposition* d = DecompositionOf(c);
  if (!d) {
    out += c;
    return;
  }
  AppendDecomposed(d->first, out);
  if (d->second) AppendDecomposed(d->second, out);
}

struct Composition {
  char32_t first, second, composed;
};

bool Before(const Composition& a, const Composition& b) {
  return a.first != b.first ? a.first < b.first : a.second < b.second;
}

// The pairs that compose, by first and second: the decompositions turned
// round, made once.
const std::vector<Composition>& Compositions() {
  static const std::vector<Composition> pairs = [] {
    std::vector<Composition> made;
    for (const CanonicalDecomposition& d : kCanonicalDecompositions) {
      if (d.composes) made.push_back({d.first, d.second, d.character});
    }
    std::sort(made.begin(), made.end(), Before);
    return made;
  }();
  return pairs;
}

// The character that `first` and `second` compose to, or 0 when none does.
char32_t Composed(char32_t first, char32_t second) {
  const std::vector<Composition>& pairs = Compositions();
  const Composition key{first, second, 0};
  const auto found = std::lower_bound(pairs.begin(), pairs.end(), key, Before);
  return found != pairs.end() && found->first == first && found->second == second ? found->composed : 0;
}

}  // namespace

uint8_t CombiningClass(char32_t c) {
  if (c < kFirstCombiningMark) return 0;
  const CombiningClassRun* end = kCombiningClasses + kClassRunCount;
  const CombiningClassRun* run =
      std::lower_bound(kCombiningClasses, end, c, [](const CombiningClassRun& r, char32_t x) { return r.last < x; });
  return run != end && run->first <= c ? run->combining_class : 0;
}

void ComposeCanonical(std::u32string& text) {
  if (std::all_of(text.begin(), text.end(), [](char32_t c) { return c < kFirstCombiningMark; })) return;
  std::u32string decomposed;
  decomposed.reserve(text.size());
  for (char32_t c : text) AppendDecomposed(c, decomposed);
  // Each mark moves ahead of the marks of a higher class before it, never
  // past a starter (class 0); marks of one class keep their order.
  for (size_t i = 1; i < decomposed.size(); ++i) {
    const uint8_t mark_class = CombiningClass(decomposed[i]);
    if (mark_class == 0) continue;
    for (size_t j = i; j > 0 && CombiningClass(decomposed[j - 1]) > mark_class; --j)
      std::swap(decomposed[j - 1], decomposed[j]);
  }
  text.clear();
  size_t starter = std::u32string::npos;  // where the last starter stands in `text`
  bool after_starter = false;             // a character stands between it and the next
  uint8_t last_class = 0;                 // that character's class
  for (char32_t c : decomposed) {
    const uint8_t c_class = CombiningClass(c);
    const bool blocked = after_starter && (last_class == 0 || last_class >= c_class);
    if (starter != std::u32string::npos && !blocked) {
      if (const char32_t composed = Composed(text[starter], c)) {
        text[starter] = composed;
        continue;
      }
    }
    if (c_class == 0) {
      starter = text.size();
      after_starter = false;
    } else {
      after_starter = true;
      last_class = c_class;
    }
    text += c;
  }
}

}  // namespace zamo
