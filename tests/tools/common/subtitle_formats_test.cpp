// The format readers: recognition by content, and what each reader makes of
// small files, written as one line per cue or note.
#include "subtitle_formats.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each row pairs a small text with the name of the format it should be recognised as, and the
// first test runs every row through the recogniser as both narrow and wide text. The second test
// holds the format table to an exact list of names.
struct RecognitionCase {
  const char* what;
  std::string text;
  const char* format;  // null: no format
};

// The last rows before the prose put two formats in one text, in both orders, so that the earlier
// line must win. A malformed line such as {x}{20} is no sign and is passed over until {10}{20}
// decides.
const RecognitionCase kRecognitions[] = {
    {"SubRip", "1\n00:00:01,000 --> 00:00:02,000\nHi\n", "SubRip"},
    {"SubRip with a time out of range is still SubRip", "1\n00:99:01,000 --> 00:00:02,000\nHi\n", "SubRip"},
    {"WebVTT by its header", "WEBVTT\n\n00:01.000 --> 00:02.000\nHi\n", "WebVTT"},
    {"WebVTT header with a title", "WEBVTT - a title\r\n\r\n00:01.000 --> 00:02.000\r\nHi\r\n", "WebVTT"},
    {"not WebVTT when the word goes on", "WEBVTTX\n\n00:01.000 --> 00:02.000\nHi\n", nullptr},
    {"ASS", "[Script Info]\nScriptType: v4.00+\n\n[V4+ Styles]\n[Events]\n", "ASS"},
    {"SSA", "[Script Info]\nScriptType: v4.00\n\n[V4 Styles]\n[Events]\n", "SSA"},
    {"events alone are ASS", "[Events]\nDialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,Hi\n", "ASS"},
    {"MPL2", "[10][20]Hi\n", "MPL2"},
    {"SubViewer 2 by its header", "[INFORMATION]\n[TITLE]x\n[END INFORMATION]\n", "SubViewer 2"},
    {"SubViewer 2 by a timing line", "00:00:01.00,00:00:02.00\nHi\n", "SubViewer 2"},
    {"TMPlayer with a colon", "00:00:01:Hi\n", "TMPlayer"},
    {"TMPlayer with an equals sign", "0:00:01=Hi\n", "TMPlayer"},
    {"frame-based", "{1}{1}25\n{10}{20}Hi\n", "frame-based"},
    {"frame-based after lines of another kind", "# comment\n{x}{20}Bad\n{10}{20}Good\n", "frame-based"},
    {"the first sign decides", "00:00:00,000 --> 00:00:00,040\n{1}{1}25\n", "SubRip"},
    {"the first sign decides, the other way", "{1}{1}25\n00:00:00,000 --> 00:00:00,040\n", "frame-based"},
    {"prose", "Where are you going?\nHome.\n", nullptr},
    {"empty", "", nullptr},
};

TEST(SubtitleFormats, AreRecognisedByContent) {
  for (const RecognitionCase& c : kRecognitions) {
    SCOPED_TRACE(c.what);
    const SubtitleFormat* format = RecognizeSubtitleFormat(c.text);
    // EXPECT_STREQ takes null on either side and finds two nulls equal, which covers the rows that
    // expect no format.
    EXPECT_STREQ(c.format, format ? format->name : nullptr);
    // Widening char by char is correct only while the rows are plain ASCII.
    std::u32string wide(c.text.begin(), c.text.end());
    // Compares pointers: both overloads must return the same table entry, or both null.
    EXPECT_EQ(format, RecognizeSubtitleFormat(wide));
  }
}

TEST(SubtitleFormats, TheTableNamesEveryFormatOnce) {
  const char* const names[] = {"SubRip", "WebVTT", "ASS", "SSA", "MPL2", "SubViewer 2", "TMPlayer", "frame-based"};
  // With the counts equal and each name found exactly once below, the table can hold no further
  // format, so a new one must be added to this list too.
  ASSERT_EQ(sizeof names / sizeof names[0], SubtitleFormatCount());
  for (const char* name : names) {
    int found = 0;
    // The comparison adds 1 or 0, and going through std::string compares the characters rather
    // than the pointers.
    for (size_t i = 0; i < SubtitleFormatCount(); ++i) found += std::string(SubtitleFormatAt(i).name) == name;
    EXPECT_EQ(1, found) << name;
  }
}

}  // namespace
