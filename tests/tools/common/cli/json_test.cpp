// The one JSON string writer of the tools' reports.
#include "tools/common/cli/json.h"

#include <gtest/gtest.h>

#include <string>

using namespace zamo;

namespace {

TEST(JsonString, EscapesWhatJsonAndATerminalMustNotSeeRaw) {
  struct Case {
    const char* what;
    // A std::string and not a char pointer, so that a case can hold a NUL byte.
    std::string bytes;
    std::string json;
  };
  // Bytes that form no whole UTF-8 sequence are each taken as a code point: E9 becomes U+00E9,
  // written C3 A9, while 85 lands among the C1 controls and is escaped. The cut E2 80 splits the
  // same way.
  const Case cases[] = {
      {"plain", "Hi there", "\"Hi there\""},
      {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
      {"C0 controls and DEL", std::string("\x00\t\n\x1B\x7F", 5), "\"\\u0000\\u0009\\u000a\\u001b\\u007f\""},
      {"C1 controls in UTF-8", "\xC2\x80x\xC2\x9F", "\"\\u0080x\\u009f\""},
      {"letters beyond ASCII kept as they are", "\xC2\xA0\xC3\xA9\xE2\x80\xA6\xF0\x9F\x98\x80",
       "\"\xC2\xA0\xC3\xA9\xE2\x80\xA6\xF0\x9F\x98\x80\""},
      {"a byte that is no UTF-8 as the character of its code", "a\xE9z\x85", "\"a\xC3\xA9z\\u0085\""},
      {"a cut sequence", "\xE2\x80", "\"\xC3\xA2\\u0080\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.json, JsonString(c.bytes));
  }
}

}  // namespace
