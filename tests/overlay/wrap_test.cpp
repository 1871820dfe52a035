// Line wrapping: the worked examples, a first word too long for its line,
// bytes kept as they are, and the invariants of the line set after any wrap.
#include "overlay/src/wrap.h"

#include <gtest/gtest.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

using namespace zamo::overlay;

namespace {

// Three line buffers of a given size, filled with junk to show that the wrap
// clears them.
struct Lines {
  explicit Lines(size_t bytes) : storage(kLineCount, std::vector<char>(bytes, 'X')) {
    for (int l = 0; l < kLineCount; ++l) pointers[l] = storage[l].data();
  }
  std::string Line(int l) const { return std::string(pointers[l]); }
  std::vector<std::vector<char>> storage;
  char* pointers[kLineCount];
};

// What must hold after every wrap with M characters per line: each line at
// most M characters, nothing but zeros from its terminator to byte M, the
// non-empty lines first, and the result counting them.
void ExpectLineSetInvariants(const Lines& lines, uint8_t m, uint8_t result) {
  uint8_t non_empty = 0;
  bool seen_empty = false;
  for (int l = 0; l < kLineCount; ++l) {
    SCOPED_TRACE("line " + std::to_string(l));
    const std::vector<char>& buffer = lines.storage[l];
    size_t length = strnlen(buffer.data(), size_t(m) + 1);
    ASSERT_LE(length, m);
    for (size_t k = length; k <= m; ++k) ASSERT_EQ(buffer[k], '\0') << "byte " << k;
    if (length == 0) {
      seen_empty = true;
    } else {
      EXPECT_FALSE(seen_empty) << "a non-empty line after an empty one";
      ++non_empty;
    }
  }
  EXPECT_EQ(result, non_empty);
}

struct WrapCase {
  const char* text;
  const char* line1;
  const char* line2;
  const char* line3;
  uint8_t result;
};

class WrapAtTenCharacters : public testing::TestWithParam<WrapCase> {};

TEST_P(WrapAtTenCharacters, GivesTheLinesOfTheExample) {
  const WrapCase& c = GetParam();
  Lines lines(11);
  uint8_t result = WrapText(c.text, 10, lines.pointers);
  EXPECT_EQ(lines.Line(0), c.line1);
  EXPECT_EQ(lines.Line(1), c.line2);
  EXPECT_EQ(lines.Line(2), c.line3);
  EXPECT_EQ(result, c.result);
  ExpectLineSetInvariants(lines, 10, result);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, WrapAtTenCharacters,
    testing::Values(WrapCase{"Hello", "Hello", "", "", 1}, WrapCase{"Hello world", "Hello", "world", "", 2},
                    WrapCase{"Where are you going?", "Where are", "you going?", "", 2},
                    WrapCase{"I said: no", "I said: no", "", "", 1},
                    WrapCase{"I said: no way", "I said:", "no way", "", 2}, WrapCase{"   Hello", "Hello", "", "", 1},
                    WrapCase{"One  two   three", "One  two ", "three", "", 2},
                    WrapCase{"Hello    ", "Hello    ", "", "", 1}, WrapCase{"Hello you    ", "Hello you", "", "", 1},
                    WrapCase{"     ", "", "", "", 0}, WrapCase{"", "", "", "", 0},
                    WrapCase{"one two three four five six seven", "one two", "three", "four five", 3},
                    WrapCase{"Wait.    Who is there?", "Wait.   ", "Who is", "there?", 3},
                    // A tab is part of a word, never a place to break.
                    WrapCase{"a\tb\tc\td\te f", "a\tb\tc\td\te", "f", "", 2},
                    // A first word longer than a line keeps its first ten
                    // characters; the next line goes on right after them.
                    WrapCase{"Abcdefghijklmn op", "Abcdefghij", "klmn op", "", 2},
                    WrapCase{"Abcdefghij klm", "Abcdefghij", "klm", "", 2},
                    WrapCase{"  Abcdefghijklmnopqrstuvwxyz0123456789", "Abcdefghij", "klmnopqrst", "uvwxyz0123", 3}));

TEST(Wrap, OneCharacterPerLineTakesOneCharacterPerLine) {
  struct Case {
    const char* text;
    const char* line1;
    const char* line2;
    const char* line3;
    uint8_t result;
  } cases[] = {
      {"ab", "a", "b", "", 2},     {"abcd", "a", "b", "c", 3}, {"a b", "a", "b", "", 2},
      {" a  b ", "a", "b", "", 2}, {"x", "x", "", "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Lines lines(2);
    uint8_t result = WrapText(c.text, 1, lines.pointers);
    EXPECT_EQ(lines.Line(0), c.line1);
    EXPECT_EQ(lines.Line(1), c.line2);
    EXPECT_EQ(lines.Line(2), c.line3);
    EXPECT_EQ(result, c.result);
    ExpectLineSetInvariants(lines, 1, result);
  }
}

TEST(Wrap, BytesAbove127AreKeptAsTheyAre) {
  std::string text;
  for (int code = 128; code < 256; ++code) text += char(code);
  Lines lines(101);
  // 128 characters without a space: 100 on the first line, the rest on the second.
  EXPECT_EQ(WrapText(text.c_str(), 100, lines.pointers), 2);
  EXPECT_EQ(lines.Line(0), text.substr(0, 100));
  EXPECT_EQ(lines.Line(1), text.substr(100));
  EXPECT_EQ(lines.Line(2), "");
}

TEST(Wrap, NoCharactersPerLineGivesNoLines) {
  Lines lines(1);
  EXPECT_EQ(WrapText("Hello world", 0, lines.pointers), 0);
  for (int l = 0; l < kLineCount; ++l) EXPECT_EQ(lines.storage[l][0], '\0');
}

TEST(Wrap, LongTextFillsThreeLinesOf106CharactersInOrder) {
  // Words of 1 to 9 letters, each a different letter, so that the lines show
  // where in the text they came from.
  std::string text;
  for (int w = 0; text.size() < 2000; ++w) {
    if (!text.empty()) text += ' ';
    text += std::string(1 + w % 9, char('a' + w % 26));
  }
  Lines lines(107);
  ASSERT_EQ(WrapText(text.c_str(), 106, lines.pointers), 3);
  size_t p = 0;
  for (int l = 0; l < kLineCount; ++l) {
    SCOPED_TRACE("line " + std::to_string(l));
    std::string line = lines.Line(l);
    EXPECT_GT(line.size(), 96u);  // words of at most 9 letters leave at most 9 columns free
    EXPECT_LE(line.size(), 106u);
    ASSERT_EQ(text.compare(p, line.size(), line), 0);
    p += line.size();
    // The line was cut at a space, which the next line skips.
    ASSERT_EQ(text[p], ' ');
    ++p;
  }
}

TEST(Wrap, InvariantsHoldForRandomTexts) {
  std::mt19937 random(12345);
  const char alphabet[] = "ab  \t\xe9";
  for (int round = 0; round < 2000; ++round) {
    uint8_t m = uint8_t(random() % 13);
    std::string text(random() % 60, ' ');
    for (char& c : text) c = alphabet[random() % (sizeof alphabet - 1)];
    SCOPED_TRACE("M " + std::to_string(m) + " text '" + text + "'");
    Lines lines(size_t(m) + 1);
    uint8_t result = WrapText(text.c_str(), m, lines.pointers);
    ExpectLineSetInvariants(lines, m, result);
    // The lines are the text's characters in order, with only spaces between.
    size_t p = 0;
    for (int l = 0; l < result; ++l) {
      while (text[p] == ' ') ++p;
      std::string line = lines.Line(l);
      ASSERT_EQ(text.compare(p, line.size(), line), 0) << "line " << l;
      p += line.size();
    }
    if (HasFatalFailure()) return;
  }
}

// WrapCueText takes the active cue's text and this layout's characters per line.
TEST(WrapCue, WrapsTheActiveCueIntoTheLineSet) {
  char text1[] = "first cue";
  char text2[] = "Hello world";
  Cue entries[] = {{0, 0, nullptr}, {1, 2, text1}, {3, 4, text2}};
  CueTable table = {entries, 2};
  // Buffers larger than this layout needs, holding text of an earlier one.
  Lines lines(16);
  LineSet set = {{lines.pointers[0], lines.pointers[1], lines.pointers[2]}, 16};
  OverlayState s = {};
  s.cues = &table;
  s.active_cue = 2;
  s.lines = &set;
  s.layout.chars_per_line = 10;
  EXPECT_EQ(WrapCueText(s), 2);
  EXPECT_EQ(lines.Line(0), "Hello");
  EXPECT_EQ(lines.Line(1), "world");
  EXPECT_EQ(lines.Line(2), "");
  for (int l = 0; l < kLineCount; ++l)
    for (size_t k = lines.Line(l).size(); k < 16; ++k) EXPECT_EQ(lines.storage[l][k], '\0');
}

TEST(WrapCue, WithoutCueTableOrActiveCueTouchesNothing) {
  char text[] = "Hello";
  Cue entries[] = {{0, 0, nullptr}, {1, 2, text}};
  CueTable table = {entries, 1};
  struct Case {
    const char* name;
    CueTable* cues;
    uint32_t active;
  } cases[] = {{"no cue table", nullptr, 1}, {"no active cue", &table, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lines lines(11);
    strcpy(lines.pointers[0], "kept");
    LineSet set = {{lines.pointers[0], lines.pointers[1], lines.pointers[2]}, 11};
    OverlayState s = {};
    s.cues = c.cues;
    s.active_cue = c.active;
    s.lines = &set;
    s.layout.chars_per_line = 10;
    EXPECT_EQ(WrapCueText(s), 0);
    EXPECT_EQ(lines.Line(0), "kept");
    EXPECT_EQ(lines.storage[1][0], 'X');
  }
}

}  // namespace
