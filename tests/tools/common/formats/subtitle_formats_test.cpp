// The format readers: recognition by content, and what each reader makes of
// small files, written as one line per cue or note.
#include "tools/common/formats/subtitle_formats.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.h"

using namespace zamo;

namespace {

// One text and the format it must be recognised as. Each row is put to the recogniser twice, as
// bytes and widened to UTF-32, and both answers must be the same table entry. The text need only
// show what kind of file it is: several rows hold no cue at all, just a header or a section name.
struct RecognitionCase {
  const char* what;
  std::string text;
  const char* format;  // null: no format
};

// Many rows are near misses of each other. One letter more after the WebVTT header word turns a
// match into none, and "v4.00+" against "v4.00" parts ASS from SSA. The SubRip row with 99 minutes
// shows that recognition goes by the shape of a timing line and leaves the range to the reader.
// The two rows on the first sign hold the same two lines in both orders, so only the order can
// decide between them.
const RecognitionCase kRecognitions[] = {
    {"SubRip", "1\n00:00:01,000 --> 00:00:02,000\nHi\n", "SubRip"},
    {"SubRip with a time out of range is still SubRip", "1\n00:99:01,000 --> 00:00:02,000\nHi\n", "SubRip"},
    {"WebVTT by its header", "WEBVTT\n\n00:01.000 --> 00:02.000\nHi\n", "WebVTT"},
    {"WebVTT header with a title", "WEBVTT - a title\r\n\r\n00:01.000 --> 00:02.000\r\nHi\r\n", "WebVTT"},
    {"not WebVTT when the word goes on", "WEBVTTX\n\n00:01.000 --> 00:02.000\nHi\n", nullptr},
    {"ASS", "[Script Info]\nScriptType: v4.00+\n\n[V4+ Styles]\n[Events]\n", "ASS"},
    {"SSA", "[Script Info]\nScriptType: v4.00\n\n[V4 Styles]\n[Events]\n", "SSA"},
    {"events alone are ASS", "[Events]\nDialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,Hi\n", "ASS"},
    {"ASS indented by a space", " [Script Info]\n ScriptType: v4.00+\n", "ASS"},
    {"SSA indented by a tab", "\tScriptType: v4.00\n", "SSA"},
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
    // EXPECT_STREQ takes two null pointers as equal and a null against a string as a failure, so
    // the rows that expect no format need no branch of their own.
    EXPECT_STREQ(c.format, format ? format->name : nullptr);
    // Each byte becomes one UTF-32 unit. That is the same text only while the rows are plain
    // ASCII; a row with UTF-8 letters would need real decoding here.
    std::u32string wide(c.text.begin(), c.text.end());
    // The pointers are compared, not the names: both calls must answer with the very same entry,
    // or both with null.
    EXPECT_EQ(format, RecognizeSubtitleFormat(wide));
  }
}

// The count and the names are checked together. With eight entries in the table and each of the
// eight different names found exactly once, no entry is left for a format that the list lacks. A
// new format therefore has to be added to the list as well.
TEST(SubtitleFormats, TheTableNamesEveryFormatOnce) {
  const char* const names[] = {"SubRip", "WebVTT", "ASS", "SSA", "MPL2", "SubViewer 2", "TMPlayer", "frame-based"};
  ASSERT_EQ(sizeof names / sizeof names[0], SubtitleFormatCount());
  for (const char* name : names) {
    int found = 0;
    // The comparison adds 0 or 1. The name is made a std::string first so that the characters are
    // compared and not two addresses.
    for (size_t i = 0; i < SubtitleFormatCount(); ++i) found += std::string(SubtitleFormatAt(i).name) == name;
    EXPECT_EQ(1, found) << name;
  }
}

// What a reader makes of a text: one line per cue ("line: start-end |text
// line number: text|...") and per note ("line: - what" for a line passed
// over, "~" for blanks removed, "=" for a line read one of two ways;
// "line: rate N/D").
std::string Described(const SubtitleFormat& format, const std::string& text) {
  std::string out;
  // The three callbacks append to the same string as the reader calls them, so an expected text
  // fixes the order of cues, notes and rates as well as their content. They hold `out` by
  // reference, which is sound because the sink is used only within this function.
  ReadSink sink;
  sink.cue = [&out](const SourceCue& cue) {
    out += std::to_string(cue.line) + ": " + std::to_string(cue.start) + "-" + std::to_string(cue.end);
    // A cue without text prints its times alone, as in "1: 1000-2000", while a cue with one empty
    // text line still prints that line's number, as in "11: 3600500-3601000 |11:". The tests can
    // so tell the two apart.
    for (const CueTextLine& line : cue.text) out += " |" + std::to_string(line.number) + ":" + std::string(line.text);
    out += "\n";
  };
  sink.note = [&out](uint32_t line, ReadNoteKind kind, const std::string& what) {
    // Every kind other than the first two is shown as "=", so a kind added later would look like a
    // line read one of two ways until it gets a mark here.
    const char* mark = kind == kNoteLinePassedOver ? ": - " : kind == kNoteBlanksRemoved ? ": ~ " : ": = ";
    out += std::to_string(line) + mark + what + "\n";
  };
  // The fraction is printed as the reader gives it, without reducing it: 23.976 must arrive as
  // 23976/1000.
  sink.frame_rate = [&out](uint32_t line, FrameRate rate) {
    out += std::to_string(line) + ": rate " + std::to_string(rate.numerator) + "/" + std::to_string(rate.denominator) +
           "\n";
  };
  format.read(text, sink);
  return out;
}

// Finds a reader by the name in the table, so a row runs the reader it names whatever the
// recogniser would make of its text.
const SubtitleFormat& Format(const char* name) {
  for (size_t i = 0; i < SubtitleFormatCount(); ++i) {
    if (std::string(SubtitleFormatAt(i).name) == name) return SubtitleFormatAt(i);
  }
  // A name that is not in the table fails the test without ending it. The first entry is returned
  // because a reference must refer to something, so a mistyped name in a row is likely to bring a
  // second failure when the texts are compared.
  ADD_FAILURE() << "no format " << name;
  return SubtitleFormatAt(0);
}

// One small file and all that its reader must report for it. `format` has to be spelt as in the
// format table, since Format looks it up there.
struct ReaderCase {
  const char* format;
  const char* what;
  std::string text;
  // Compared as a whole with what Described returns, so a cue, a note or a line number too many
  // fails the row just as a missing one does. Line numbers start at 1 and count blank lines and
  // header lines too.
  std::string described;
};

// The note texts that several rows share, without the line number and mark that Described puts
// before them. A change to a reader's wording has to be made here too.
const char kPassed[] = "not part of a cue; passed over";
const char kNotCueLine[] = "not a cue line; passed over";
// Used for the formats with timing lines of their own. TMPlayer has its time on the cue's line and
// words its note differently, so its row spells the text out.
const char kAbove59[] = "minutes or seconds above 59: not a timing line; passed over";
// Unlike the notes above, this one starts with a blank and ends with the newline, because it is
// joined straight to the number it speaks of: "3: = 2" and then this text.
const char kIndexRead[] = " follows the cue's text without a blank line: read as the next cue's index\n";

const ReaderCase kReaders[] = {
    // SubRip
    {"SubRip", "index lines, CR LF, a period before the milliseconds",
     "1\r\n0:00:01,5 --> 0:00:02.25\r\nA\r\nB\r\n\r\n2\r\n00:00:03,000 --> 00:00:04,000 X1:0\r\nC\r\n",
     "2: 1500-2250 |3:A |4:B\n7: 3000-4000 |8:C\n"},
    {"SubRip", "cues without blank lines; a number that is text",
     "00:00:01,000 --> 00:00:02,000\n42\n2\n"
     "00:00:03,000 --> 00:00:04,000\nC\n",
     "1: 1000-2000 |2:42\n3: = 2" + std::string(kIndexRead) + "4: 3000-4000 |5:C\n"},
    {"SubRip", "words on the timing line are the cue's first line; a position there is no text",
     "1\n00:00:01,000 --> 00:00:02,000 Hello there\nGeneral\n\n2\n00:00:03,000 --> 00:00:04,000 X1:10 X2:20 Y1:30 "
     "Y2:40\nPlaced\n\n00:00:05,000 --> 00:00:06,000 x1:-5 Y2:9 Far\n",
     "2: = words after the times kept as the cue's first line\n2: 1000-2000 |2:Hello there |3:General\n"
     "6: 3000-4000 |7:Placed\n9: = words after the times kept as the cue's first line\n9: 5000-6000 |9:Far\n"},
    {"SubRip", "a number before a timing line that is not the next index stays the cue's text",
     "1\n00:00:01,000 --> 00:00:02,000\nThe year\n1984\n00:00:03,000 --> 00:00:04,000\nOrwell\n3\n"
     "00:00:05,000 --> 00:00:06,000\nEnd\n",
     "4: = 1984 follows the cue's text without a blank line: kept as its last line, as the next cue's index would be "
     "2\n2: 1000-2000 |3:The year |4:1984\n5: 3000-4000 |6:Orwell\n7: = 3" +
         std::string(kIndexRead) + "8: 5000-6000 |9:End\n"},
    {"SubRip", "CR line ends alone", "1\r00:00:01,000 --> 00:00:02,000\rA\r\r2\r00:00:03,000 --> 00:00:04,000\rB\r",
     "2: 1000-2000 |3:A\n6: 3000-4000 |7:B\n"},
    {"SubRip", "lines outside cues and a time out of range",
     "stray\n\n00:00:01,000 --> 00:00:60,000\nlost\n\n00:00:05,000 --> 00:00:06,000\nkept\n",
     std::string("1: - ") + kPassed + "\n3: - " + kAbove59 + "\n4: - " + kPassed + "\n6: 5000-6000 |7:kept\n"},
    {"SubRip", "an empty cue and a last line without line end",
     "00:00:01,000 --> 00:00:02,000\n\n"
     "00:00:03,000 --> 00:00:04,000\nend",
     "1: 1000-2000\n3: 3000-4000 |4:end\n"},
    // WebVTT
    {"WebVTT", "header lines, NOTE, STYLE and REGION blocks, an identifier, settings",
     "WEBVTT\nKind: captions\n\nNOTE\nnot text\n\nSTYLE\n::cue {}\n\nREGION\nid:x\n\nid-1\n"
     "01:02:03.004 --> 01:02:04.000 line:0 align:end\nA\nB\n\n00:05.000 --> 00:06.000\nC\n",
     "14: 3723004-3724000 |15:A |16:B\n18: 5000-6000 |19:C\n"},
    {"WebVTT", "a block without a timing line, times out of range, a timing line with junk",
     "WEBVTT\n\nlonely\nwords\n\n00:61.000 --> 00:62.000\nx\n\n00:01.000 --> 00:02.000x\ny\n",
     std::string("3: - ") + kPassed + "\n4: - " + kPassed + "\n6: - " + kAbove59 + "\n7: - " + kPassed + "\n9: - " +
         kPassed + "\n10: - " + kPassed + "\n"},
    {"WebVTT", "CR line ends alone", "WEBVTT\r\r00:01.000 --> 00:02.000\rHello\r\r00:03.000 --> 00:04.000\rWorld\r",
     "3: 1000-2000 |4:Hello\n6: 3000-4000 |7:World\n"},
    {"WebVTT", "a cue right under the header, without the blank line",
     "WEBVTT\n00:01.000 --> 00:02.000\nHello\n\n00:03.000 --> 00:04.000\nWorld\n",
     "2: 1000-2000 |3:Hello\n5: 3000-4000 |6:World\n"},
    {"WebVTT", "under a header line, an arrow line that is no timing line is reported",
     "WEBVTT\nKind: captions\n00:61.000 --> 00:62.000\nlost\n\n00:03.000 --> 00:04.000\nkept\n",
     std::string("3: - ") + kAbove59 + "\n4: - " + kPassed + "\n6: 3000-4000 |7:kept\n"},
    // ASS and SSA
    {"ASS", "fields by the Format line, commas in the text, comments and other sections",
     "[Script Info]\nTitle: x\n[V4+ Styles]\nFormat: Name\nStyle: Default\n[Events]\n; a comment\n"
     "Format: Start, End, Style, Text\nDialogue: 0:00:01.00,0:00:02.50,Default,One, two, three\n"
     "Comment: 0:00:01.00,0:00:02.00,Default,no\nDialogue: 1:00:00.5,1:00:01.00,Default,\n"
     "[Fonts]\nfontname: x.ttf\n",
     "9: 1000-2500 |9:One, two, three\n11: 3600500-3601000 |11:\n"},
    {"ASS", "the default fields without a Format line; lines that are no cue",
     "[Events]\nDialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,Hi, there\nDialogue: "
     "0,x,0:00:02.00,Default,,0,0,0,,No\n"
     "Dialogue: too few\nFormat: Start, Text, End\nstray\n",
     "2: 1000-2000 |2:Hi, there\n3: - no start and end time in the fields of the Format line; passed over\n"
     "4: - no start and end time in the fields of the Format line; passed over\n"
     "5: - a Format line without Start, End and Text last; passed over\n6: - " +
         std::string(kPassed) + "\n"},
    {"ASS", "every line indented by a space, as some editors write it",
     " [Script Info]\n ScriptType: v4.00+\n\n [Events]\n Format: Layer, Start, End, Style, Text\n"
     " ; a comment\n Dialogue: 0,0:00:01.00,0:00:02.00,Default,  Kto tam?\n"
     "\t Comment: 0,0:00:02.00,0:00:03.00,Default,no\n  Dialogue: 0,0:00:03.00,0:00:04.00,Default,Swoi.\n",
     "7: 1000-2000 |7:  Kto tam?\n9: 3000-4000 |9:Swoi.\n"},
    {"SSA", "the Marked field",
     "[V4 Styles]\n[Events]\nFormat: Marked, Start, End, Style, Name, MarginL, MarginR, "
     "MarginV, Effect, Text\nDialogue: Marked=0,0:00:01.00,0:00:02.00,Default,,0000,0000,0000,,Hi\n",
     "4: 1000-2000 |4:Hi\n"},
    // MPL2
    {"MPL2", "tenths of a second; lines that are no cue", "[5][15]One|two\n\n[x][2]Bad\n[20][]Empty end\n",
     std::string("1: 500-1500 |1:One|two\n3: - ") + kNotCueLine + "\n4: - " + kNotCueLine + "\n"},
    {"MPL2", "CR line ends alone", "[10][50]Hello?\r[60][100]World\r",
     "1: 1000-5000 |1:Hello?\n2: 6000-10000 |2:World\n"},
    // SubViewer 2
    {"SubViewer 2", "header tags, centiseconds, a time out of range",
     "[INFORMATION]\n[TITLE]t\n[END INFORMATION]\n[SUBTITLE]\n00:00:01.50,00:00:02.00\nA[br]B\nC\n\n"
     "00:00:03.00,00:60:04.00\nlost\n",
     std::string("5: 1500-2000 |6:A[br]B |7:C\n9: - ") + kAbove59 + "\n10: - " + kPassed + "\n"},
    {"SubViewer 2", "words in brackets between the cues are no header tag",
     "[INFORMATION]\n[TITLE]t\n[END INFORMATION]\n[SUBTITLE]\n[COLF]&HFFFFFF,[SIZE]18\n00:00:01.00,00:00:02.00\nA\n\n"
     "[lost text]\n\n00:00:03.00,00:00:04.00\nB\n[kept text]\n",
     "6: 1000-2000 |7:A\n9: - " + std::string(kPassed) + "\n11: 3000-4000 |12:B |13:[kept text]\n"},
    // TMPlayer
    {"TMPlayer", "each cue ends where the next starts; an empty one only ends",
     "00:00:01:One\n0:00:03=Two|lines\n00:00:05:\n00:00:09:Last\nnonsense\n00:99:00:Bad\n",
     "1: 1000-3000 |1:One\n2: 3000-5000 |2:Two|lines\n5: - " + std::string(kNotCueLine) +
         "\n6: - minutes or seconds above 59: not a cue line; passed over\n4: 9000-12000 |4:Last\n"},
    // frame-based
    {"frame-based", "a frame-rate line, signs and blanks, lines that are no cue",
     "{1}{1}23.976\n  {+10}{ -20 }Hi\n#x\n{1}2}bad\n{1}{1}25\n",
     "1: rate 23976/1000\n2: ~ blanks before the cue removed\n2: 10--20 |2:Hi\n3: - " + std::string(kNotCueLine) +
         "\n4: - no {start}{end} frames; line dropped\n5: 1-1 |5:25\n"},
    {"frame-based", "CR line ends alone", "{1}{50}Hello?\r{60}{100}World\r", "1: 1-50 |1:Hello?\n2: 60-100 |2:World\n"},
};

// The reader is called directly, without the recogniser, so a failure here lies in the reader or
// in the row's expected text.
TEST(SubtitleFormats, EachReaderFindsItsCuesAndSaysWhatItPassesOver) {
  for (const ReaderCase& c : kReaders) {
    SCOPED_TRACE(std::string(c.format) + ": " + c.what);
    EXPECT_EQ(c.described, Described(Format(c.format), c.text));
  }
}

// Runs the reader rows again with each of the three line ends. The expected text stays the same
// for all of them, because neither line numbers nor cue text may depend on how lines end.
TEST(SubtitleFormats, EveryLineEndReadsTheSame) {
  for (const ReaderCase& c : kReaders) {
    for (const char* end : {"\n", "\r\n", "\r"}) {
      // The second character tells the two CR cases apart: in CR LF it is the LF, in CR alone it
      // is the terminating zero, which counts as false.
      SCOPED_TRACE(std::string(c.format) + ": " + c.what + (end[0] == '\n' ? ", LF" : end[1] ? ", CR LF" : ", CR"));
      // Some rows are already written with CR LF or CR, so all of these have to be taken as line
      // ends here; a CR LF counted as two would shift every line number in `described`.
      const std::string text = WithLineEnds(c.text, end);
      EXPECT_EQ(c.described, Described(Format(c.format), text));
      const SubtitleFormat* format = RecognizeSubtitleFormat(text);
      // The recogniser is held to its own answer for the row as it was written, not to c.format,
      // so this checks only that line ends do not sway it.
      EXPECT_EQ(RecognizeSubtitleFormat(c.text), format);
    }
  }
}

}  // namespace
