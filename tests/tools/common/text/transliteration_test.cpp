// The encode stage: a character a page lacks in a readable form, "?" only
// where it has none; and the page that a text needs.
#include "tools/common/text/transliteration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tools/common/text/code_pages.h"
#include "tools/common/text/text_decode.h"

using namespace zamo;

namespace {

// Each case encodes one text and checks four results together: the return value, the bytes
// appended to `out`, the list of replacements, and the place in the text that each replacement
// points back to.
TEST(EncodeForCodePage, WhatThePageLacksIsWrittenReadablyOrAsAQuestionMark) {
  const struct {
    const char* page;
    std::u32string text;
    std::string bytes;
    // One entry for each replaced character, in text order. It is empty when the page holds the
    // whole text, as windows-1252 does for "…" at 0x85.
    std::vector<ReplacementKind> kinds;
  } cases[] = {
      {"iso-8859-1", U"Wait…", "Wait...", {kTransliterated}},
      {"iso-8859-1", U"cœur — łza", "coeur -- lza", {kTransliterated, kTransliterated, kTransliterated}},
      {"iso-8859-1", U"“Tak”, café", "\"Tak\", caf\xE9", {kTransliterated, kTransliterated}},
      {"windows-1252",
       U"Wait… “café”",
       "Wait\x85 \x93"
       "caf\xE9\x94",
       {}},
      {"windows-1250",
       U"Łódź",
       "\xA3\xF3"
       "d\x9F",
       {}},
      {"iso-8859-1", U"日本 😀", "?? ?", {kQuestionMark, kQuestionMark, kQuestionMark}},
      {"iso-8859-1", U"a" + std::u32string(1, kUndecodable), "a?", {kQuestionMark}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    // Starts non-empty so that a call which overwrote `out` instead of appending to it would fail.
    std::string out = "kept ";
    std::vector<Replacement> replacements;
    // A readable form doesn't count as a loss: "Wait…" written as "Wait..." must return true,
    // while a single "?" makes the result false.
    const bool lost = std::find(c.kinds.begin(), c.kinds.end(), kQuestionMark) != c.kinds.end();
    EXPECT_EQ(!lost, EncodeForCodePage(c.text, *FindCodePage(c.page), out, replacements));
    EXPECT_EQ("kept " + c.bytes, out);
    // Must stop the test on a mismatch, since the loop indexes `c.kinds` by the position in
    // `replacements`.
    ASSERT_EQ(c.kinds.size(), replacements.size());
    for (size_t i = 0; i < replacements.size(); ++i) {
      EXPECT_EQ(c.kinds[i], replacements[i].kind);
      // `index` counts characters of the source text, not bytes written: in "cœur — łza" the dash
      // is at 5, though its "--" starts at byte 6 of "coeur -- lza".
      EXPECT_EQ(c.text[replacements[i].index], replacements[i].character);
      EXPECT_EQ(replacements[i].kind == kQuestionMark, replacements[i].bytes == "?");
    }
  }
}

// Every form in the tables is made of bytes its page defines, and none is
// for a character the page has.
TEST(EncodeForCodePage, EveryTransliterationIsWritableInItsPage) {
  for (size_t p = 0; p < CodePageCount(); ++p) {
    const CodePage& page = CodePageAt(p);
    SCOPED_TRACE(page.name);
    size_t forms = 0;
    for (char32_t c = 0xA0; c < 0xFFFF; ++c) {
      const char* form = TransliterationOf(page, c);
      if (!form) continue;
      ++forms;
      EXPECT_LT(FastEncodeInCodePage(page, c), 0) << std::hex << uint32_t(c);
      // An empty form would pass the byte loop below without a single check.
      ASSERT_NE('\0', form[0]);
      // The cast keeps bytes from 0x80 up from becoming negative indexes where `char` is signed.
      for (const char* b = form; *b; ++b) EXPECT_NE(kNoCharacter, page.to_unicode[uint8_t(*b)]);
    }
    // Without a minimum, a lookup that returned null for every character would pass.
    EXPECT_GT(forms, 100u);
  }
}

TEST(EncodeForCodePage, TheFastLookupAgreesWithThePlainOne) {
  for (size_t p = 0; p < CodePageCount(); ++p) {
    const CodePage& page = CodePageAt(p);
    SCOPED_TRACE(page.name);
    // The plain answer for every character of the plane: the lowest byte.
    std::vector<int> plain(0x10000, -1);
    // Runs downwards so that, where two bytes share a character, the lower one is written last and
    // stays.
    for (int byte = 255; byte >= 0; --byte) {
      if (page.to_unicode[byte] != kNoCharacter) plain[page.to_unicode[byte]] = byte;
    }
    for (char32_t c = 0; c < 0x10000; ++c) ASSERT_EQ(plain[c], FastEncodeInCodePage(page, c)) << uint32_t(c);
    // Checked apart from the loop because `plain` ends at 0xFFFF.
    for (char32_t c : {char32_t(0x10000), char32_t(0x1F600), kUndecodable})
      EXPECT_EQ(-1, FastEncodeInCodePage(page, c));
    // A check of the plain reference itself, on the bytes.
    for (int byte = 0; byte < 256; ++byte) {
      if (page.to_unicode[byte] != kNoCharacter) {
        EXPECT_EQ(EncodeInCodePage(page, page.to_unicode[byte]), plain[page.to_unicode[byte]]);
      }
    }
  }
}

// One page must hold the whole text: Cyrillic and Polish each have a page here, but "Привет,
// Zażółć" mixes them and gets null.
TEST(CodePageCovering, EachLanguageGetsThePageOfItsScript) {
  const struct {
    std::u32string text;
    const char* page;  // null: none
    const char* script;
  } cases[] = {
      {U"Just ASCII.", "windows-1252", "Western European"},
      {U"Größe, Übung", "windows-1252", "Western European"},
      {U"Déjà vu… “oui”", "windows-1252", "Western European"},
      {U"Zażółć gęślą jaźń", "windows-1250", "Central European"},
      {U"Příliš žluťoučký kůň", "windows-1250", "Central European"},
      {U"Съешь же ещё этих булок", "windows-1251", "Cyrillic"},
      {U"Ξεσκεπάζω την ψυχοφθόρα", "windows-1253", "Greek"},
      {U"Pijamalı hasta yağız şoföre", "windows-1254", "Turkish"},
      {U"Įlinkdama fechtuotojo špaga", "windows-1257", "Baltic"},
      {U"日本語", nullptr, nullptr},
      {U"Hi 😀", nullptr, nullptr},
      {U"Привет, Zażółć", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    const CodePage* page = CodePageCovering(c.text);
    if (!c.page) {
      // The name is read only when the expectation fails, and then `page` is not null.
      EXPECT_EQ(nullptr, page) << page->name;
      continue;
    }
    ASSERT_NE(nullptr, page) << c.page;
    EXPECT_STREQ(c.page, page->name);
    EXPECT_STREQ(c.script, page->script);
  }
}

}  // namespace
