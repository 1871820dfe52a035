// Canonical composition: the cases that subtitles meet, and random text
// against the plainest reading of the rules over the same tables.
#include "tools/common/text/composition.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tools/common/text/generated/composition_tables.h"
#include "tools/common/text/text_decode.h"

using namespace zamo;

namespace {

// Checks ComposeCanonical on hand-written cases and on random strings, the latter against
// ReferenceCompose, a slow model that decomposes, reorders and recomposes by plain scans. Both
// sides of the random test rest on the same generated tables, so it checks the algorithm, while a
// wrong table entry can only show in the hand-written expectations. Results are compared as code
// points in hex, which makes the order of combining marks visible in a failure.
std::string Hex(const std::u32string& text) {
  std::string out;
  // The longest piece is a space, "U+" and eight hex digits, 11 characters, so it fits with its
  // terminator.
  char code[16];
  for (char32_t c : text) {
    snprintf(code, sizeof code, " U+%04X", static_cast<unsigned>(c));
    out += code;
  }
  return out;
}

TEST(ComposeCanonical, LettersAndTheirMarksBecomeOneCharacterWhereOneIsThem) {
  const char32_t X = kUndecodable;
  const struct {
    const char* what;
    std::u32string text;
    std::u32string composed;
  } cases[] = {
      {"e and an acute accent", U"Cafe\u0301", U"Caf\u00E9"},
      {"c and a caron", U"c\u030C", U"\u010D"},
      {"a mark no character holds with its letter stays", U"x\u0301", U"x\u0301"},
      {"a mark at the start of the text stays", U"\u0301e", U"\u0301e"},
      {"marks of two classes in either order", U"a\u0302\u0323", U"\u1EAD"},
      {"the same, in the order of their classes", U"a\u0323\u0302", U"\u1EAD"},
      {"a composed letter and a mark of a lower class", U"\u00E2\u0323", U"\u1EAD"},
      {"a second mark of one class is blocked by the first", U"e\u0301\u0300", U"\u00E9\u0300"},
      {"a mark after a letter that cannot take it", U"\u00E9\u0301", U"\u00E9\u0301"},
      {"the angstrom and ohm signs are their letters", U"\u212B \u2126", U"\u00C5 \u03A9"},
      {"an excluded composition stays apart", U"\u0915\u093C", U"\u0915\u093C"},
      {"two starters that compose", U"\u0B47\u0B3E", U"\u0B4B"},
      {"Hangul jamo are left as they are", U"\u1100\u1161", U"\u1100\u1161"},
      {"what decodes to no character stays", U"e" + std::u32string(1, X) + U"\u0301",
       U"e" + std::u32string(1, X) + U"\u0301"},
      {"text below the first mark is left alone", U"Zoë, 50 €", U"Zoë, 50 €"},
      {"empty", U"", U""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // ComposeCanonical works in place, so it gets a copy of the const case.
    std::u32string text = c.text;
    ComposeCanonical(text);
    EXPECT_EQ(Hex(c.composed), Hex(text));
  }
}

TEST(ComposeCanonical, CombiningClassesAreTheTables) {
  EXPECT_EQ(0, CombiningClass(U'e'));
  EXPECT_EQ(230, CombiningClass(0x0301));
  EXPECT_EQ(220, CombiningClass(0x0323));
  EXPECT_EQ(7, CombiningClass(0x093C));
  EXPECT_EQ(0, CombiningClass(kUndecodable));
}

// --- the plainest reading of the rules -----------------------------------

uint8_t ReferenceClass(char32_t c) {
  for (const CombiningClassRun& run : kCombiningClasses) {
    if (run.first <= c && c <= run.last) return run.combining_class;
  }
  // A character in no run is a starter, class 0.
  return 0;
}

// Each pass needs the one before it. U+00E2 U+0323 comes apart into a U+0302 U+0323, the marks
// swap because 230 > 220, then a joins U+0323 as U+1EA1, and that joins U+0302 as U+1EAD.
std::u32string ReferenceCompose(std::u32string text) {
  // Take apart until nothing decomposes.
  for (bool changed = true; changed;) {
    changed = false;
    // Stops at the first replacement and starts over, since the result may decompose again: U+1EAD
    // gives U+1EA1 U+0302, and U+1EA1 then gives a U+0323.
    for (size_t i = 0; i < text.size() && !changed; ++i) {
      for (const CanonicalDecomposition& d : kCanonicalDecompositions) {
        if (d.character != text[i]) continue;
        // A zero second marks a decomposition into a single character, as for the angstrom sign.
        text.replace(i, 1, d.second ? std::u32string{d.first, d.second} : std::u32string{d.first});
        changed = true;
        break;
      }
    }
  }
  // Swap neighbouring marks out of class order until none are.
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
      const uint8_t a = ReferenceClass(text[i]), b = ReferenceClass(text[i + 1]);
      // Only a strictly greater class swaps, so marks of one class keep their order and the loop
      // ends. With b != 0 no mark moves past a starter.
      if (b != 0 && a > b) std::swap(text[i], text[i + 1]), swapped = true;
    }
  }
  // Join each character to the last starter before it, where nothing
  // between blocks it and a composition exists.
  for (size_t i = 1; i < text.size();) {
    // s ends one past the last starter before i, or at 0 if there is none, and then nothing can be
    // joined.
    size_t s = i;
    while (s > 0 && ReferenceClass(text[s - 1]) != 0) --s;
    bool joined = false;
    if (s > 0) {
      --s;
      bool blocked = false;
      for (size_t k = s + 1; k < i; ++k) {
        const uint8_t between = ReferenceClass(text[k]);
        // A mark between of equal or higher class blocks: in c U+0323 U+0301 the 220 lets the 230
        // through to make U+0107. Any mark between blocks a starter, whose class is 0, so two
        // starters join only when adjacent.
        blocked = blocked || between == 0 || between >= ReferenceClass(text[i]);
      }
      for (const CanonicalDecomposition& d : kCanonicalDecompositions) {
        // Entries that don't compose serve the first pass only, so U+0958 comes apart and stays
        // apart.
        if (blocked || !d.composes || d.first != text[s] || d.second != text[i]) continue;
        text[s] = d.character;
        text.erase(i, 1);
        joined = true;
        break;
      }
    }
    // After a join the next character has moved into position i and must be tried against the new
    // starter, so i stays.
    if (!joined) ++i;
  }
  return text;
}

TEST(ComposeCanonical, RandomTextComposesAsThePlainReadingOfTheRules) {
  // Mixes plain and composed letters, singletons, an excluded composition, starters that pair,
  // jamo and marks of several classes, so that short texts often meet reordering and blocking.
  const char32_t kAlphabet[] = {U'a', U'e', U'c', U'o', U'u', U'A', U'x', 0x00E9, 0x00E2, 0x1EAD, 0x212B, 0x2126,
                                0x03B1, 0x0915, 0x0958, 0x0B47, 0x0B3E, 0x0B57, 0x1100, 0x1161, kUndecodable,
                                // marks of classes 7, 216, 220, 230 and 240
                                0x093C, 0x031B, 0x0323, 0x0327, 0x0300, 0x0301, 0x0302, 0x0308, 0x030C, 0x0313, 0x0344,
                                0x0345};
  const size_t kAlphabetSize = sizeof kAlphabet / sizeof kAlphabet[0];
  const int kTexts = 5000;
  const size_t kMaxLength = 8;
  // The fixed seed and plain remainders give the same texts on every run and with every standard
  // library, so a failure can be repeated.
  std::mt19937 random(20240611);
  for (int n = 0; n < kTexts; ++n) {
    std::u32string text;
    const size_t length = random() % (kMaxLength + 1);
    for (size_t i = 0; i < length; ++i) text += kAlphabet[random() % kAlphabetSize];
    SCOPED_TRACE(Hex(text));
    std::u32string composed = text;
    ComposeCanonical(composed);
    ASSERT_EQ(Hex(ReferenceCompose(text)), Hex(composed));
    // Composing text that is already composed must change nothing.
    std::u32string again = composed;
    ComposeCanonical(again);
    ASSERT_EQ(Hex(composed), Hex(again));
  }
}

}  // namespace
