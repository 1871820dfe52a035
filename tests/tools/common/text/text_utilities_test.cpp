// The tools' UTF-8 encoder beside the decoder, the string formatter, the
// script of a text's letters, the case folding of file names, ASCII letter
// case, and the reading of a code page into UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "tools/common/text/ascii_case.h"
#include "tools/common/text/case_folding.h"
#include "tools/common/text/code_pages.h"
#include "tools/common/text/input_pages.h"
#include "tools/common/text/string_format.h"
#include "tools/common/text/text_decode.h"
#include "tools/common/text/unwritable_scripts.h"
#include "tools/common/text/utf8.h"

using namespace zamo;

namespace {

// Names that Windows takes for one file fold alike, and only those: the
// letters of every script, not A-Z alone, one character for one.
TEST(CaseFolding, NamesThatWindowsTakesForOneFoldAlike) {
  struct Case {
    const char* a;
    const char* b;
    bool alike;
  };
  const Case cases[] = {
      {"Film.SRT", "film.srt", true},
      {"\xC5\xBB\xC3\xB3\xC5\x82w.srt", "\xC5\xBC\xC3\xB3\xC5\x82w.srt", true},  // Żółw, żółw
      {"\xC5\xBB\xC3\x93\xC5\x81W.SRT", "\xC5\xBC\xC3\xB3\xC5\x82w.srt", true},  // ŻÓŁW, żółw
      {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",
       true},                                                          // Привет, привет
      {"\xD0\x81\xD0\x96", "\xD1\x91\xD0\xB6", true},                  // ЁЖ, ёж
      {"\xC3\x84\xC3\x96\xC3\x9C", "\xC3\xA4\xC3\xB6\xC3\xBC", true},  // ÄÖÜ, äöü
      {"\xE1\xBA\x9E", "\xC3\x9F", true},                              // ẞ, ß
      {"\xCE\xA3\xCF\x82", "\xCF\x83\xCF\x83", true},                  // Σς, σσ
      {"\xC3\x9F", "ss", false},         // the full folding, which changes a name's length, is not Windows'
      {"\xC5\xBC", "z", false},          // a letter is not its base letter
      {"\xC4\xB0", "i", false},          // İ folds only in Turkic text
      {"a\xFF.srt", "A\xFF.SRT", true},  // a byte that is no UTF-8 stays, and the rest folds
      {"a\xFF.srt", "a\xFE.srt", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(c.alike, FoldCase(c.a) == FoldCase(c.b));
  }
  // Folding twice gives what folding once gave: a folded name is its own key.
  for (char32_t c = 0; c <= 0x1FFFF; ++c)
    ASSERT_EQ(FoldCaseOf(c), FoldCaseOf(FoldCaseOf(c))) << std::hex << uint32_t(c);
}

TEST(Utf8, EveryCharacterEncodesToWhatTheDecoderReadsBack) {
  // The step is 1 up to 0x11000, which covers the whole basic plane and the first four-byte
  // characters, then 97 to keep the test short. The last value tried is 0x10FFAF, so the top
  // character 0x10FFFF is left to the table of the next test.
  for (char32_t c = 0; c <= 0x10FFFF; c += (c < 0x11000 ? 1 : 97)) {
    // The encoder writes U+FFFD for a surrogate, so the value read back would differ from c.
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::string bytes;
    AppendUtf8(bytes, c);
    char32_t back = 0;
    // The decoder gives the number of bytes it took, so equality with the size proves that the
    // encoder wrote one character and nothing after it.
    ASSERT_EQ(bytes.size(), DecodeUtf8At(bytes, 0, &back)) << std::hex << uint32_t(c);
    ASSERT_EQ(c, back);
  }
}

TEST(Utf8, EncodesTheShortestFormAndReplacesWhatIsNoCharacter) {
  struct Case {
    char32_t c;
    const char* bytes;
  };
  // The values sit on both sides of each change of length: 0x7F and 0x80, 0x7FF and 0x800, 0xFFFF
  // and 0x10000. For 0x20AC the bits split as 0010, 000010 and 101100, which gives E2 82 AC.
  const Case cases[] = {{0x41, "A"},
                        {0x7F, "\x7F"},
                        {0x80, "\xC2\x80"},
                        {0x7FF, "\xDF\xBF"},
                        {0x800, "\xE0\xA0\x80"},
                        {0x20AC, "\xE2\x82\xAC"},
                        {0xFFFF, "\xEF\xBF\xBF"},
                        {0x10000, "\xF0\x90\x80\x80"},
                        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
                        {0xD800, "\xEF\xBF\xBD"},
                        {0x110000, "\xEF\xBF\xBD"},
                        {0xFFFFFFFF, "\xEF\xBF\xBD"}};
  for (const Case& c : cases) {
    std::string bytes;
    AppendUtf8(bytes, c.c);
    EXPECT_EQ(c.bytes, bytes) << std::hex << uint32_t(c.c);
  }
  // Zero stands apart from the table because a C string holding only a NUL compares as empty.
  std::string nul;
  AppendUtf8(nul, 0);
  EXPECT_EQ(std::string(1, '\0'), nul);
}

TEST(StringFormat, FormatsTextOfAnyLength) {
  EXPECT_EQ("line 12: U+0105 is not in iso-8859-1",
            StringFormat("line %u: U+%04X is not in %s", 12u, 0x105u, "iso-8859-1"));
  // With its brackets the expected text has 5002 characters, so a result cut to a small buffer
  // would fail.
  const std::string long_name(5000, 'x');
  EXPECT_EQ("[" + long_name + "]", StringFormat("[%s]", long_name.c_str()));
  EXPECT_EQ("", StringFormat("%s", ""));
}

TEST(EscapeControlBytes, ControlsBecomeHexAndAllElseStays) {
  // Both fields are strings with a length, so the second row can hold a NUL. The third row covers
  // the controls U+0080 to U+009F in UTF-8, where both bytes are escaped. U+00A0 just above them
  // stays, as do stray bytes such as 9B alone or C2 at the end.
  const struct {
    std::string bytes;
    std::string shown;
  } cases[] = {
      {"\x1B[2J red\r\n", "\\x1B[2J red\\x0D\\x0A"},
      {std::string("a\0b\tc\x7F", 6), "a\\x00b\\x09c\\x7F"},
      {"CSI \xC2\x9B, \xC2\x80 and \xC2\x9F", "CSI \\xC2\\x9B, \\xC2\\x80 and \\xC2\\x9F"},
      {"caf\xC3\xA9 \xC2\xA0 \xE9 \x9B \xC2", "caf\xC3\xA9 \xC2\xA0 \xE9 \x9B \xC2"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(c.shown, EscapeControlBytes(c.bytes));
  }
}

// Most letters decide, of a few at least; digits, punctuation and spaces
// count for no script.
TEST(DominantUnwritableScript, MostOfTheLettersNameTheScript) {
  const struct {
    const char* text;
    const char* script;  // null: none
  } cases[] = {
      {"{1}{25}\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD9\x8A\xD8\xA7 \xD8\xB5\xD8\xAF\xD9\x8A\xD9\x82\xD9\x8A "
       "12:30!",
       "Arabic"},
      {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D, \xD7\x97\xD7\x91\xD7\xA8 \xD7\xA9\xD7\x9C\xD7\x99 Tel Aviv", "Hebrew"},
      {"\xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\xAA\xE0\xB8\x94\xE0\xB8\xB5\xE0\xB9\x80\xE0\xB8\x9E\xE0\xB8\xB7"
       "\xE0\xB9\x88\xE0\xB8\xAD\xE0\xB8\x99",
       "Thai"},
      // Kanji among kana are Japanese, Hanja among Hangul Korean, Han alone Chinese.
      {"\xE5\x85\x83\xE6\xB0\x97\xE3\x81\xA7\xE3\x81\x99\xE3\x81\x8B\xE7\xA7\x81\xE3\x81\xAE\xE7\x8A\xAC\xE5\x85\x83"
       "\xE6\xB0\x97",
       "Japanese"},
      {"\xEC\x95\x88\xEB\x85\x95\xED\x95\x98\xEC\x84\xB8\xEC\x9A\x94 \xE9\x9F\x93\xE5\x9C\x8B \xEC\xB9\x9C\xEA\xB5\xAC",
       "Korean"},
      {"\xE4\xBD\xA0\xE5\xA5\xBD\xEF\xBC\x8C\xE6\x9C\x8B\xE5\x8F\x8B\xEF\xBC\x8C\xE4\xBB\x8A\xE5\xA4\xA9\xE6\x80\x8E"
       "\xE4\xB9\x88\xE6\xA0\xB7",
       "Chinese"},
      // Latin, Greek and Cyrillic letters outnumber a quoted word.
      {"They call it \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xA7\xE3\x81\x99\xE3\x81\xAD\xE3\x81\x88 in Tokyo, my "
       "friend",
       nullptr},
      {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xB4\xD1\x80\xD1\x83\xD0\xB3 "
       "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7",
       nullptr},
      // Too few letters of the script to be text in it.
      {"{1}{25}\xE4\xB8\xAD.", nullptr},
      {"1234 -- !!! ... 5678 ???", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // In the Hebrew row 10 of 17 letters are Hebrew, while the quoted Japanese has 7 letters
    // against 25 Latin ones. EXPECT_STREQ takes two null pointers as equal, so rows without a
    // script need no branch.
    const UnwritableScript* script = DominantUnwritableScript(c.text);
    EXPECT_STREQ(c.script, script ? script->name : nullptr);
  }
  EXPECT_STREQ("Chinese", UnwritableScriptOfPage("EUC-TW")->name);
  EXPECT_EQ(nullptr, UnwritableScriptOfPage("IBM852"));
}

// ASCII letter case touches A to Z alone: a byte beyond ASCII, a letter in
// some 8-bit page (0xC0 "À" of windows-1252), stays whatever the locale.
TEST(AsciiCase, OnlyTheLettersAToZChangeCase) {
  EXPECT_EQ("film.srt az@[`{\xC0\xE0\xFF", AsciiLower("FILM.Srt AZ@[`{\xC0\xE0\xFF"));
  struct Case {
    const char* text;
    const char* word;
    bool equals, starts, ends;
  };
  const Case cases[] = {
      {"[Events]", "[EVENTS]", true, true, true},
      {"Intro.BIS", ".bis", false, false, true},
      {"ScriptType: v4.00+", "scripttype", false, true, false},
      {"\xC0.bis", "\xE0.bis", false, false, false},
      {"bis", ".bis", false, false, false},
      {"", "", true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.word);
    EXPECT_EQ(c.equals, EqualsNoCase(c.text, c.word));
    EXPECT_EQ(c.starts, StartsWithNoCase(c.text, c.word));
    EXPECT_EQ(c.ends, EndsWithNoCase(c.text, c.word));
  }
}

TEST(Utf8, ValidityIsOfTheWholeText) {
  const struct {
    std::string bytes;
    bool valid;
  } cases[] = {
      {"", true},
      {"plain ASCII\n", true},
      {"Pchn\xC4\x85\xC4\x87", true},
      {"\xF0\x9F\x98\x80", true},
      {"cut \xC4", false},              // a sequence cut short at the end
      {"\xC0\xAF", false},              // an overlong form
      {"\xED\xA0\x80", false},          // a surrogate
      {"Caf\xE9 cr\xC3\xA8me", false},  // one 8-bit letter among UTF-8
      {std::string("a\0b", 3), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(c.valid, IsValidUtf8(c.bytes));
  }
}

// Each byte is the character it stands for in the page; what the page leaves
// undefined is U+FFFD. A multi-byte page reads its sequences.
TEST(PageToUtf8, EachByteIsItsCharacterInThePage) {
  const struct {
    const char* page;
    std::string bytes;
    std::string utf8;
  } cases[] = {
      {"windows-1250", "Pchn\xB9\xE6", "Pchn\xC4\x85\xC4\x87"},
      {"iso-8859-1", "\x80\xA0\xFF", "\xC2\x80\xC2\xA0\xC3\xBF"},
      {"windows-1251", "\x98", "\xEF\xBF\xBD"},  // undefined in the page
      {"windows-1252", "", ""},
      {"shift_jis", "\x82\xA0", "\xE3\x81\x82"},  // あ
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    const CodePage* page = FindInputCodePage(c.page);
    ASSERT_NE(nullptr, page);
    EXPECT_EQ(c.utf8, PageToUtf8(c.bytes, *page));
  }
}

}  // namespace
