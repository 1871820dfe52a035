// The tools' UTF-8 encoder beside the decoder, and the string formatter.
#include <gtest/gtest.h>

#include <string>

#include "string_format.h"
#include "utf8.h"

using namespace zamo;

namespace {

TEST(Utf8, EveryCharacterEncodesToWhatTheDecoderReadsBack) {
  for (char32_t c = 0; c <= 0x10FFFF; c += (c < 0x11000 ? 1 : 97)) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::string bytes;
    AppendUtf8(bytes, c);
    char32_t back = 0;
    ASSERT_EQ(bytes.size(), DecodeUtf8At(bytes, 0, &back)) << std::hex << uint32_t(c);
    ASSERT_EQ(c, back);
  }
}

TEST(Utf8, EncodesTheShortestFormAndReplacesWhatIsNoCharacter) {
  struct Case {
    char32_t c;
    const char* bytes;
  };
  const Case cases[] = {{0x41, "A"},           {0x7F, "\x7F"},         {0x80, "\xC2\x80"},
                        {0x7FF, "\xDF\xBF"},    {0x800, "\xE0\xA0\x80"}, {0x20AC, "\xE2\x82\xAC"},
                        {0xFFFF, "\xEF\xBF\xBF"}, {0x10000, "\xF0\x90\x80\x80"}, {0x10FFFF, "\xF4\x8F\xBF\xBF"},
                        {0xD800, "\xEF\xBF\xBD"}, {0x110000, "\xEF\xBF\xBD"}, {0xFFFFFFFF, "\xEF\xBF\xBD"}};
  for (const Case& c : cases) {
    std::string bytes;
    AppendUtf8(bytes, c.c);
    EXPECT_EQ(c.bytes, bytes) << std::hex << uint32_t(c.c);
  }
  std::string nul;
  AppendUtf8(nul, 0);
  EXPECT_EQ(std::string(1, '\0'), nul);
}

TEST(StringFormat, FormatsTextOfAnyLength) {
  EXPECT_EQ("line 12: U+0105 is not in iso-8859-1", StringFormat("line %u: U+%04X is not in %s", 12u, 0x105u,
                                                                 "iso-8859-1"));
  const std::string long_name(5000, 'x');
  EXPECT_EQ("[" + long_name + "]", StringFormat("[%s]", long_name.c_str()));
  EXPECT_EQ("", StringFormat("%s", ""));
}

TEST(EscapeControlBytes, ControlsBecomeHexAndAllElseStays) {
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

}  // namespace
