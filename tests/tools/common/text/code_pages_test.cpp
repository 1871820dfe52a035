// The committed code-page tables and their lookup.
#include "tools/common/text/code_pages.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>

using namespace zamo;

namespace {

// Looks 8-bit code pages up by name, compares their to_unicode tables with characters written out
// by hand, and runs EncodeInCodePage back against the same tables. The round trip proves only that
// encoding agrees with the table, so a wrong table entry has to be caught by the hand-written
// characters. Each test fetches its own pages and shares no state with the others.
TEST(CodePageTables, EveryCodePageTheToolsPromiseIsThere) {
  const char* const promised[] = {"windows-1250", "windows-1251", "windows-1252", "windows-1253",
                                  "windows-1254", "windows-1257", "iso-8859-1",   "iso-8859-2",
                                  "iso-8859-5",   "iso-8859-7",   "iso-8859-9",   "iso-8859-15"};
  for (const char* name : promised) {
    SCOPED_TRACE(name);
    const CodePage* page = FindCodePage(name);
    // Fatal, because the lines below dereference page. It ends the whole test, so names later in
    // the list go unchecked until this one is found.
    ASSERT_NE(nullptr, page);
    EXPECT_STREQ(name, page->name);
    // The lower half is ASCII in all of them.
    for (uint32_t byte = 0; byte < 0x80; ++byte) EXPECT_EQ(byte, page->to_unicode[byte]);
  }
}

// Characters that each code page is known for, checked against the published
// tables rather than against iconv again.
TEST(CodePageTables, KnownLettersSitWhereThePublishedTablesPutThem) {
  struct Case {
    const char* page;
    uint8_t byte;
    uint16_t character;
  };
  const Case cases[] = {
      {"windows-1250", 0xA5, 0x0104},                                        // A with ogonek
      {"windows-1250", 0xB3, 0x0142},                                        // l with stroke
      {"windows-1250", 0x8C, 0x015A},                                        // S with acute
      {"windows-1250", 0x81, kNoCharacter}, {"windows-1251", 0xC0, 0x0410},  // Cyrillic A
      {"windows-1251", 0xFF, 0x044F},                                        // Cyrillic ya
      {"windows-1252", 0x80, 0x20AC},                                        // euro sign
      {"windows-1252", 0x93, 0x201C},                                        // left double quotation mark
      {"windows-1252", 0x8D, kNoCharacter}, {"windows-1253", 0xC1, 0x0391},  // Greek Alpha
      {"windows-1254", 0xF0, 0x011F},                                        // g with breve
      {"windows-1257", 0xE0, 0x0105},                                        // a with ogonek
      {"iso-8859-1", 0xE9, 0x00E9},         {"iso-8859-1", 0x85, 0x0085},    // C1 controls are characters here
      {"iso-8859-2", 0xB1, 0x0105},                                          // a with ogonek
      {"iso-8859-5", 0xB0, 0x0410},                                          // Cyrillic A
      {"iso-8859-7", 0xE1, 0x03B1},                                          // Greek alpha
      {"iso-8859-7", 0xFF, kNoCharacter},   {"iso-8859-9", 0xDD, 0x0130},    // I with dot above
      {"iso-8859-15", 0xA4, 0x20AC},                                         // euro sign
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.page) + " byte " + std::to_string(c.byte));
    const CodePage* page = FindCodePage(c.page);
    ASSERT_NE(nullptr, page);
    // Rows with kNoCharacter pin the bytes a page leaves undefined, so filling such a gap with a
    // guessed character fails here too.
    EXPECT_EQ(c.character, page->to_unicode[c.byte]);
  }
}

TEST(CodePageLookup, NamesIgnoreCaseAndTakeTheCpShortForm) {
  struct Case {
    const char* asked;
    const char* found;  // null: none
  };
  // "windows-125" is a page name cut short and "iso-8859-22" one with a digit too many, so a
  // comparison that accepts a mere prefix in either direction fails. "cp" alone has no number to
  // look up.
  const Case cases[] = {
      {"windows-1250", "windows-1250"},
      {"WINDOWS-1251", "windows-1251"},
      {"cp1252", "windows-1252"},
      {"CP1257", "windows-1257"},
      {"ISO-8859-2", "iso-8859-2"},
      {"windows-125", nullptr},
      {"cp", nullptr},
      {"", nullptr},
      {"utf-8", nullptr},
      {"iso-8859-22", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    const CodePage* page = FindCodePage(c.asked);
    if (!c.found) {
      EXPECT_EQ(nullptr, page);
    } else {
      ASSERT_NE(nullptr, page);
      EXPECT_STREQ(c.found, page->name);
    }
  }
  EXPECT_EQ(nullptr, FindCodePage(nullptr));
}

TEST(CodePageLookup, EncodingIsTheInverseOfTheTable) {
  for (size_t i = 0; i < CodePageCount(); ++i) {
    const CodePage& page = CodePageAt(i);
    SCOPED_TRACE(page.name);
    EXPECT_NE(nullptr, strstr(CodePageNames(), page.name));
    for (int byte = 0; byte < 256; ++byte) {
      uint16_t character = page.to_unicode[byte];
      // Undefined bytes all hold the same marker, which has no byte to encode to.
      if (character == kNoCharacter) continue;
      int encoded = EncodeInCodePage(page, character);
      // Fatal, because encoded indexes the table on the next line and -1 would read before its
      // start.
      ASSERT_GE(encoded, 0) << "byte " << byte;
      EXPECT_EQ(character, page.to_unicode[encoded]);
      // Where two bytes hold one character, the lowest must be chosen: the loop visits both, and
      // the result may exceed neither.
      EXPECT_LE(encoded, byte);
    }
  }
  const CodePage& latin1 = *FindCodePage("iso-8859-1");
  EXPECT_EQ(-1, EncodeInCodePage(latin1, 0x0104));
  EXPECT_EQ(-1, EncodeInCodePage(latin1, kNoCharacter));
  // Cut to 16 bits this would be 0xE9, which the page does hold, so the test fails if the
  // character is narrowed before the search.
  EXPECT_EQ(-1, EncodeInCodePage(latin1, 0x10000 + 0xE9));
}

// The values are the two sides of each edge: 0x1F and 0x20, 0x7E and 0x7F, 0x9F and 0xA0. 0x7F
// counts as a control character too.
TEST(CodePageLookup, ControlCharactersAreTheC0AndC1Ranges) {
  EXPECT_TRUE(IsControlCharacter(0x00));
  EXPECT_TRUE(IsControlCharacter(0x1F));
  EXPECT_FALSE(IsControlCharacter(0x20));
  EXPECT_FALSE(IsControlCharacter(0x7E));
  EXPECT_TRUE(IsControlCharacter(0x7F));
  EXPECT_TRUE(IsControlCharacter(0x9F));
  EXPECT_FALSE(IsControlCharacter(0xA0));
}

}  // namespace
