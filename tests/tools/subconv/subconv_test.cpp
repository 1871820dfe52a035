// subconv: small inputs against the exact bytes and report they give.
#include "tools/subconv/subconv.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "overlay/overlay.h"
#include "tests/support/other_script_dialogue.h"
#include "tests/support/test_movies.h"
#include "tests/support/test_support.h"
#include "tools/common/io/file_io.h"
#include "tools/common/io/file_platform.h"

using namespace zamo;
using namespace zamo::overlay;
using namespace zamo::subconv;

namespace {

// Turns a rate as the command line would take it, "25" or "30000/1001", into the struct that the
// options hold. A text that does not parse is reported with EXPECT, which does not stop the test:
// the caller goes on with whatever the parser left in the struct, which began as {0, 0}, the value
// these tests use for "no rate given".
FrameRate Rate(const char* text) {
  FrameRate rate{0, 0};
  EXPECT_TRUE(ParseFrameRate(text, rate)) << text;
  return rate;
}

// One conversion called directly, without files or a command line. Output and report are compared
// whole, so a row fixes the order and the wording of the report's lines as well as the cues.
struct ConversionCase {
  const char* what;
  // A row without it leaves the options at {0, 0}. Frame-based input can be converted so; the rows
  // whose input has times all give a rate, since times need one to become frames.
  const char* fps;       // null: no --fps
  const char* codepage;  // output
  // Counts just where bytes are not UTF-8, be it the whole text or a single line. Rows in plain
  // ASCII or UTF-8 still name a page, windows-1252, and their reports do not mention it.
  const char* input_codepage;
  std::string input;
  std::string output;
  // In the reports below, a remedy for characters the page lacks comes first, then how the text
  // was read, the format, the lines about single cues, and last the totals. A "no cue" failure
  // goes ahead of them all.
  std::string report;
  // kConvertedWithLosses is expected where something of the text is gone or stands in for the real
  // thing: lines passed over, cues dropped, letters of another script in Latin letters, or a "?".
  // Removed tags, joined or re-timed cues and readable forms of accented letters and quotes leave
  // it at kConverted.
  ConvertStatus status;
};

// Frames count from 1 and are rounded to the nearest, halves up: frame = seconds * fps + 1. At 25
// fps 1.000 s gives 26, 3.500 s gives 87.5 and so 89, and 4.019 s gives 100.475 and so 101.
// Re-timing goes through seconds and back: frame 30 at 29.97 fps is 29 / 29.97 = 0.9676 s, which
// at 50 fps is 48.38 and so frame 49. MPL2 counts tenths of a second: [50] is 5 s, frame 126.
const ConversionCase kConversions[] = {
    {"SubRip cues become frames, their lines joined and tags removed", "25", "iso-8859-1", "windows-1252",
     "1\r\n00:00:01,000 --> 00:00:03,500\r\n<i>Where are</i>\r\n<font color=\"#ffff00\">you going?</font>\r\n\r\n"
     "2\r\n00:00:04,019 --> 00:00:05,020\r\n<B>Home.</B> <u>Now.</u>\r\n",
     "{26}{89}Where are you going?\n{101}{127}Home. Now.\n",
     "format: SubRip\ntimes become frames at 25 fps\n"
     "line 3: tag <i> removed\nline 3: tag </i> removed\n"
     "line 4: tag <font color=\"#ffff00\"> removed\n... and 5 more like it\n"
     "1 cue had line breaks, which became spaces: the overlay wraps each cue to the screen itself\n"
     "tags removed: 8\n",
     kConverted},
    {"a SubRip line outside every cue is reported and passed over", "25", "iso-8859-1", "windows-1252",
     "1\n00:00:01,000 --> 00:00:02,000\nHi\n\nstray words\n", "{26}{51}Hi\n",
     "format: SubRip\ntimes become frames at 25 fps\nline 5: not part of a cue; passed over\nlines passed over: 1\n",
     kConvertedWithLosses},
    {"SubRip cues without blank lines between them", "30000/1001", "iso-8859-1", "windows-1252",
     "1\n00:00:01,001 --> 00:00:02,002\nOne\n2\n00:00:02,002 --> 00:00:03,003\nTwo\n"
     "00:00:03,003 --> 00:00:04,004\nThree\n",
     "{31}{61}One\n{61}{91}Two\n{91}{121}Three\n",
     "format: SubRip\ntimes become frames at 30000/1001 fps\n"
     "line 4: 2 follows the cue's text without a blank line: read as the next cue's index\n"
     "lines read one of two ways: 1\n",
     kConverted},
    {"a number at a SubRip cue's end that is not the next index stays its text", "25", "iso-8859-1", "windows-1252",
     "1\n00:00:01,000 --> 00:00:02,000\nThe year\n1984\n00:00:03,000 --> 00:00:04,000\nbegins\n",
     "{26}{51}The year 1984\n{76}{101}begins\n",
     "format: SubRip\ntimes become frames at 25 fps\n"
     "line 4: 1984 follows the cue's text without a blank line: kept as its last line, as the next cue's index would "
     "be 2\n1 cue had line breaks, which became spaces: the overlay wraps each cue to the screen itself\n"
     "lines read one of two ways: 1\n",
     kConverted},
    {"words on a SubRip timing line are kept", "25", "iso-8859-1", "windows-1252",
     "1\n00:00:01,000 --> 00:00:02,000 Hello there\n", "{26}{51}Hello there\n",
     "format: SubRip\ntimes become frames at 25 fps\nline 2: words after the times kept as the cue's first line\n"
     "lines read one of two ways: 1\n",
     kConverted},
    {"WebVTT with CR line ends alone", "25", "iso-8859-1", "windows-1252",
     "WEBVTT\r\r00:01.000 --> 00:02.000\rHello\r\r00:03.000 --> 00:04.000\rWorld\r", "{26}{51}Hello\n{76}{101}World\n",
     "format: WebVTT\ntimes become frames at 25 fps\n", kConverted},
    {"a WebVTT cue right under the header", "25", "iso-8859-1", "windows-1252",
     "WEBVTT\n00:01.000 --> 00:02.000\nHello\n", "{26}{51}Hello\n", "format: WebVTT\ntimes become frames at 25 fps\n",
     kConverted},
    {"frame-based cues with CR line ends alone stay apart", nullptr, "iso-8859-1", "windows-1252",
     "{1}{50}Hello?\r{60}{100}World\r", "{1}{50}Hello?\n{60}{100}World\n", "format: frame-based\n", kConverted},
    {"MPL2 cues with CR line ends alone stay apart", "25", "iso-8859-1", "windows-1252",
     "[10][50]Hello?\r[60][100]World\r", "{26}{126}Hello?\n{151}{251}World\n",
     "format: MPL2\ntimes become frames at 25 fps\n", kConverted},
    {"SubViewer words in brackets between cues are reported", "25", "iso-8859-1", "windows-1252",
     "[INFORMATION]\n[END INFORMATION]\n[SUBTITLE]\n00:00:01.00,00:00:02.00\nA\n\n[lost text]\n", "{26}{51}A\n",
     "format: SubViewer 2\ntimes become frames at 25 fps\nline 7: not part of a cue; passed over\n"
     "lines passed over: 1\n",
     kConvertedWithLosses},
    {"an ASS drawing and a comment block go as markup", "25", "iso-8859-1", "windows-1252",
     "[Events]\nDialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,{\\p1}m 0 0 l 100 0 100 100{\\p0}Hello "
     "{translator note}there\n",
     "{26}{51}Hello there\n",
     "format: ASS\ntimes become frames at 25 fps\nline 2: tag {\\p1} removed\n"
     "line 2: drawing m 0 0 l 100 0 100 100 removed\nline 2: tag {\\p0} removed\n"
     "line 2: comment {translator note} removed\ntags removed: 3\ndrawings removed: 1\n",
     kConverted},
    {"a SubRip drawing goes on to the cue's end; braces without a backslash stay", "25", "iso-8859-1", "windows-1252",
     "1\n00:00:01,000 --> 00:00:02,000\n{note} {\\pos(1,2)\\p2}m 0 0 l 5 5\nb 1 1 2 2 3 3\n\n"
     "2\n00:00:03,000 --> 00:00:04,000\n{\\p0}Text\n",
     "{26}{51}{note}\n{76}{101}Text\n",
     "format: SubRip\ntimes become frames at 25 fps\nline 3: tag {\\pos(1,2)\\p2} removed\n"
     "line 3: drawing m 0 0 l 5 5 removed\nline 4: drawing b 1 1 2 2 3 3 removed\nline 8: tag {\\p0} removed\n"
     "1 cue had line breaks, which became spaces: the overlay wraps each cue to the screen itself\n"
     "tags removed: 2\ndrawings removed: 2\n",
     kConverted},
    {"the frame-rate line is dropped and the cues re-timed to --fps", "50", "iso-8859-1", "windows-1252",
     "{1}{1}25\n{26}{51}One second in\n", "{51}{101}One second in\n",
     "format: frame-based\nline 1: frame-rate line (25 fps) dropped\nline 1: frames re-timed from 25 to 50 fps\n",
     kConverted},
    {"a frame-rate line with a decimal comma is read as one, as subcheck reads it", "50", "iso-8859-1", "windows-1252",
     "{1}{1}29,97\n{30}{60}One second in\n", "{49}{99}One second in\n",
     "format: frame-based\nline 1: frame-rate line (29.97 fps) dropped\nline 1: frames re-timed from 29.97 to 50 fps\n",
     kConverted},
    {"a frame-rate line of the {1}{n} form, without --fps, only goes", nullptr, "iso-8859-1", "windows-1252",
     "{1}{75}23.976\n{26}{51}Kept\n", "{26}{51}Kept\n",
     "format: frame-based\nline 1: frame-rate line (23.976 fps) dropped\n", kConverted},
    {"--fps on a file without a frame rate keeps the frames", "25", "iso-8859-1", "windows-1252", "{26}{51}Kept\n",
     "{26}{51}Kept\n",
     "format: frame-based\n--fps 25: the file gives no frame rate to re-time from; frames kept (--input-fps gives "
     "it)\n",
     kConverted},
    {"| breaks become spaces, said once for the file", nullptr, "iso-8859-1", "windows-1252",
     "{10}{20}One|two | three\n{30}{40}Four|five\n{50}{60}Six\n",
     "{10}{20}One two three\n{30}{40}Four five\n{50}{60}Six\n",
     "format: frame-based\n2 cues had line breaks, which became spaces: the overlay wraps each cue to the screen "
     "itself\n",
     kConverted},
    {"SubRip line breaks are said once for the file", "25", "iso-8859-1", "windows-1252",
     "1\n00:00:01,000 --> 00:00:02,000\nDok\xC4\x85\x64\nidziesz?\n\n2\n00:00:03,000 --> 00:00:04,000\nDo domu.\n",
     "{26}{51}Dokad idziesz?\n{76}{101}Do domu.\n",
     "the text is Central European, which iso-8859-1 lacks: --codepage windows-1250 keeps it (with a font made by "
     "subfont --codepage windows-1250)\n"
     "text read as UTF-8\nformat: SubRip\ntimes become frames at 25 fps\n"
     "line 3: U+0105 (ą) is not in iso-8859-1; written as a\n"
     "1 cue had line breaks, which became spaces: the overlay wraps each cue to the screen itself\n"
     "characters written in a readable form: 1\n",
     kConverted},
    {"tags are reported in UTF-8", "25", "iso-8859-1", "windows-1252",
     "00:00:01,000 --> 00:00:02,000\n<font face=\"\xC5\x81\xC3\xB3\x64\xC5\xBA\">Hi</font>\n", "{26}{51}Hi\n",
     "text read as UTF-8\nformat: SubRip\ntimes become frames at 25 fps\n"
     "line 2: tag <font face=\"\xC5\x81\xC3\xB3\x64\xC5\xBA\"> removed\nline 2: tag </font> removed\n"
     "tags removed: 2\n",
     kConverted},
    // Not a CR, which every reader takes as a line end.
    {"control bytes of a tag are escaped in the report", nullptr, "iso-8859-1", "windows-1252",
     "{10}{20}<font color=\"\x1B[2J\x07\">Hi</font>\n", "{10}{20}Hi\n",
     "format: frame-based\nline 1: tag <font color=\"\\x1B[2J\\x07\"> removed\nline 1: tag </font> removed\n"
     "tags removed: 2\n",
     kConverted},
    {"style tags go, other braces stay", nullptr, "iso-8859-1", "windows-1252",
     "{10}{20}{y:i}Hello {C:$0000FF}world{Y:b,u} {x:1}{10}\n", "{10}{20}Hello world {x:1}{10}\n",
     "format: frame-based\nline 1: tag {y:i} removed\nline 1: tag {C:$0000FF} removed\nline 1: tag {Y:b,u} removed\n"
     "tags removed: 3\n",
     kConverted},
    {"a byte-order mark and blanks before the brace", nullptr, "iso-8859-1", "windows-1252",
     "\xEF\xBB\xBF  {10}{20}Hi\r\n\t{30}{40}There\r\n", "{10}{20}Hi\n{30}{40}There\n",
     "line 1: byte-order mark dropped\nformat: frame-based\nline 1: blanks before the cue removed\n"
     "line 2: blanks before the cue removed\nlines with blanks removed before the cue: 2\n",
     kConverted},
    {"UTF-8 text written in windows-1250", nullptr, "windows-1250", "windows-1252",
     "{10}{20}Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 g\xC4\x99\xC5\x9Bl\xC4\x85 ja\xC5\xBA\xC5\x84\n",
     "{10}{20}Za\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9 ja\x9F\xF1\n", "text read as UTF-8\nformat: frame-based\n", kConverted},
    {"text that is not UTF-8 is read in the input code page", nullptr, "windows-1250", "windows-1250",
     "{10}{20}\xA3\xF3\x64\xBC\n", "{10}{20}\xA3\xF3\x64\xBC\n",
     "text is not UTF-8; read as windows-1250\nformat: frame-based\n", kConverted},
    {"windows-1252 into iso-8859-1: curly quotes in a readable form, the page that has them named", nullptr,
     "iso-8859-1", "windows-1252", "{10}{20}Caf\xE9 \x93ol\xE9\x94\n", "{10}{20}Caf\xE9 \"ol\xE9\"\n",
     "iso-8859-1 lacks characters of the text: --codepage windows-1252 keeps them (with a font made by subfont "
     "--codepage windows-1252)\n"
     "text is not UTF-8; read as windows-1252\nformat: frame-based\nline 1: U+201C (“) is not in iso-8859-1; written "
     "as "
     "\"\n"
     "line 1: U+201D (”) is not in iso-8859-1; written as \"\n"
     "characters written in a readable form: 2\n",
     kConverted},
    {"Russian into iso-8859-1: the remedy first, three letters listed, the rest counted, and a loss", nullptr,
     "iso-8859-1", "windows-1252", "{10}{20}\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82!\n", "{10}{20}Privet!\n",
     "the text is Cyrillic, which iso-8859-1 lacks: --codepage windows-1251 keeps it (with a font made by subfont "
     "--codepage windows-1251)\n"
     "text read as UTF-8\nformat: frame-based\n"
     "line 1: U+041F (П) is not in iso-8859-1; written as P\nline 1: U+0440 (р) is not in iso-8859-1; written as r\n"
     "line 1: U+0438 (и) is not in iso-8859-1; written as i\n... and 3 more like it\n"
     "letters of another script written in Latin letters: 6\n",
     kConvertedWithLosses},
    {"Russian into windows-1251 is written as itself", nullptr, "windows-1251", "windows-1252",
     "{10}{20}\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82!\n", "{10}{20}\xCF\xF0\xE8\xE2\xE5\xF2!\n",
     "text read as UTF-8\nformat: frame-based\n", kConverted},
    {"an ASS file indented by one space is read as its renderers read it", "25", "iso-8859-1", "windows-1252",
     " [Script Info]\n ScriptType: v4.00+\n\n [Events]\n Format: Layer, Start, End, Style, Name, MarginL, MarginR, "
     "MarginV, Effect, Text\n Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,Kto tam?\n"
     " Dialogue: 0,0:00:03.00,0:00:04.00,Default,,0,0,0,,Swoi.\n",
     "{26}{51}Kto tam?\n{76}{101}Swoi.\n", "format: ASS\ntimes become frames at 25 fps\n", kConverted},
    {"a file whose lines are all passed over gives no cue: a failure, said first", "25", "iso-8859-1", "windows-1252",
     "[Events]\nKto tam?\nSwoi.\n", "",
     "no cue: 2 lines passed over; nothing written\nformat: ASS\ntimes become frames at 25 fps\n"
     "line 2: not part of a cue; passed over\nline 3: not part of a cue; passed over\nlines passed over: 2\n",
     kConvertFailed},
    {"a character without a readable form, and a control character", nullptr, "iso-8859-1", "windows-1252",
     "{10}{20}\xE4\xB8\xAD\x01.\n", "{10}{20}??.\n",
     "iso-8859-1 lacks characters of the text, and no code page subconv writes holds them all\n"
     "text read as UTF-8\nformat: frame-based\nline 1: control character U+0001 is not for iso-8859-1; written as ?\n"
     "line 1: U+4E2D (中) is not in iso-8859-1; written as ?\ncharacters written as ?: 2\n",
     kConvertedWithLosses},
    {"a letter and its combining accent are written as the one letter of the page", nullptr, "iso-8859-1",
     "windows-1252", "{10}{20}Cafe\xCC\x81 cre\xCC\x80me\n", "{10}{20}Caf\xE9 cr\xE8me\n",
     "text read as UTF-8\nformat: frame-based\n", kConverted},
    {"c and a combining caron are one letter of windows-1250", nullptr, "windows-1250", "windows-1252",
     "{10}{20}c\xCC\x8C"
     "as\n",
     "{10}{20}\xE8"
     "as\n",
     "text read as UTF-8\nformat: frame-based\n", kConverted},
    {"a combining accent that no letter of the page holds with its letter", nullptr, "iso-8859-1", "windows-1252",
     "{10}{20}x\xCC\x81\n", "{10}{20}x?\n",
     "iso-8859-1 lacks characters of the text, and no code page subconv writes holds them all\n"
     "text read as UTF-8\nformat: frame-based\nline 1: U+0301 is not in iso-8859-1; written as ?\n"
     "characters written as ?: 1\n",
     kConvertedWithLosses},
    {"a line that is not UTF-8 in a UTF-8 file is read in the input code page, and reported", nullptr, "iso-8859-1",
     "windows-1252", "{10}{20}Caf\xC3\xA9 cr\xC3\xA8me\n{30}{40}Na\xEFve\n{50}{60}\xC3\xA0 bient\xC3\xB4t\n",
     "{10}{20}Caf\xE9 cr\xE8me\n{30}{40}Na\xEFve\n{50}{60}\xE0 bient\xF4t\n",
     "text read as UTF-8 but for 1 line not UTF-8, read as windows-1252\nline 2: not UTF-8; read as windows-1252\n"
     "format: frame-based\nlines that are not UTF-8, read in an 8-bit code page: 1\n",
     kConvertedWithLosses},
    {"a byte that the input code page leaves undefined", nullptr, "iso-8859-1", "windows-1252", "{10}{20}a\x81z\n",
     "{10}{20}a?z\n",
     "text is not UTF-8; read as windows-1252\nformat: frame-based\n"
     "line 1: a byte that windows-1252 leaves undefined written as ?\ncharacters written as ?: 1\n",
     kConvertedWithLosses},
    {"cues are sorted by start frame", nullptr, "iso-8859-1", "windows-1252", "{50}{60}Second\n{10}{20}First\n",
     "{10}{20}First\n{50}{60}Second\n",
     "format: frame-based\nline 2: starts before the cue of line 1; moved ahead of it\n"
     "cues moved ahead of cues above them: 1\n",
     kConverted},
    {"a cue that starts while another shows ends that one", nullptr, "iso-8859-1", "windows-1252",
     "{10}{50}A\n{30}{60}B\n{60}{70}C\n", "{10}{30}A\n{30}{60}B\n{60}{70}C\n",
     "format: frame-based\nline 1: ends on frame 30, where the cue of line 2 starts (was 50)\n"
     "cues ended where the next starts: 1\n",
     kConverted},
    {"cues of one start frame become one", nullptr, "iso-8859-1", "windows-1252",
     "{10}{20}A\n{10}{30}B\n{40}{50}C\n{10}{15}D\n", "{10}{30}A B D\n{40}{50}C\n",
     "format: frame-based\nline 4: starts before the cue of line 3; moved ahead of it\n"
     "line 2: starts on frame 10 like the cue of line 1; joined to it\n"
     "line 4: starts on frame 10 like the cue of line 1; joined to it\n"
     "cues moved ahead of cues above them: 1\ncues joined to one of the same start frame: 2\n",
     kConverted},
    {"cues at frame 0 and below start on frame 1, unless they end there", nullptr, "iso-8859-1", "windows-1252",
     "{0}{1}Gone\n{-5}{3}Below\n{5}{9}Kept\n", "{1}{3}Below\n{5}{9}Kept\n",
     "format: frame-based\nline 1: cue from frame 0 to 1 dropped: it ends before the overlay's frame 1\n"
     "line 2: starts on frame 1, the overlay's first (was -5)\ncues dropped: 1\ncues moved to start on frame 1: 1\n",
     kConvertedWithLosses},
    {"lines that are no cues are passed over", nullptr, "iso-8859-1", "windows-1252",
     "# comment\n\n{x}{20}Bad\n{10}{20}Good\n", "{10}{20}Good\n",
     "format: frame-based\nline 1: not a cue line; passed over\nline 3: no {start}{end} frames; line dropped\n"
     "lines passed over: 2\n",
     kConvertedWithLosses},
    {"SubRip times with a frame rate line in the text are still SubRip", "25", "iso-8859-1", "windows-1252",
     "00:00:00,000 --> 00:00:00,040\n{1}{1}25\n", "{1}{2}{1}{1}25\n", "format: SubRip\ntimes become frames at 25 fps\n",
     kConverted},
};

// Runs the table row by row. The checks are EXPECTs, so a row that fails still shows its status,
// output and report together, and the rows after it still run.
TEST(Subconv, SmallInputsGiveTheirExpectedBytesAndReport) {
  for (const ConversionCase& c : kConversions) {
    SCOPED_TRACE(c.what);
    // The members are filled by position: the rate of the movie, the output page, the input page,
    // and the rate the input's frames were counted at. The two rates have one type, as have the
    // two pages, so a swap would compile and show up just as wrong results.
    ConvertOptions options{{0, 0}, FindCodePage(c.codepage), FindCodePage(c.input_codepage), {0, 0}};
    // Set after the initializer because a null must not reach the parser; without this line the
    // rate stays {0, 0}.
    if (c.fps) options.fps = Rate(c.fps);
    std::string output, report;
    EXPECT_EQ(c.status, ConvertSubtitles(c.input, options, output, report));
    EXPECT_EQ(c.output, output);
    EXPECT_EQ(c.report, report);
  }
}

TEST(Subconv, EachOutputCueIsGivenTheInputLineWhereItBegins) {
  // Sorted, joined and dropped cues: the lines follow the output's cues.
  const std::string input =
      "1\n00:00:05,000 --> 00:00:06,000\nLater.\n\n"
      "2\n00:00:01,000 --> 00:00:02,000\nFirst.\n\n"
      "3\n00:00:01,000 --> 00:00:03,000\nAlso first.\n\n"
      "4\n-00:00:02,000 --> -00:00:01,000\nBefore the movie.\n";
  // The options hold a pointer to this vector, so it has to live until the conversion returns.
  std::vector<uint32_t> lines;
  ConvertOptions options{Rate("25"), FindCodePage("iso-8859-1"), FindCodePage("windows-1252"), {0, 0}};
  // Not part of the initializer above: the other tests of this file leave it unset and get no line
  // list.
  options.cue_lines = &lines;
  std::string output, report;
  ConvertSubtitles(input, options, output, report);
  EXPECT_EQ(output, "{26}{76}First. Also first.\n{126}{151}Later.\n") << report;
  // One entry a cue, in the order of the output and not of the input, which is why 6 stands before
  // 2.
  EXPECT_EQ(lines, (std::vector<uint32_t>{6, 2})) << report;
}

// Drives the tool as a user would, from arguments to exit status: 0 for a full conversion, 1 for
// one with losses, 2 for a refusal or failure, after which OUT must hold nothing. The fixtures are
// written first, then a table of cases is built and partly extended according to what the platform
// offers, and one loop runs them all against the same OUT.
TEST(Subconv, CommandLineWritesTheFileAndGivesTheStatus) {
  ScopedTempDir dir;
  const std::string srt = dir.Write("in.srt", "1\n00:00:01,000 --> 00:00:02,000\nPchn\xC4\x85\xC4\x87\n");
  // Frame-based, so it converts without --fps, unlike the SubRip file above. Its four letters are
  // all in iso-8859-2, which lets the case with that page end in status 0.
  const std::string sub = dir.Write("in.sub", "{10}{20}\xC5\x81\xC3\xB3\x64\xC5\xBA\n");
  // Has no times, frames or header of any format, so that the refusal is about the format and not
  // about cues that went wrong.
  const std::string prose = dir.Write("notes.txt", "Where are you going?\nHome.\n");
  // The first cue is valid UTF-8. In the second, 0xEF opens a sequence of three bytes but a plain
  // "v" follows, so that line alone falls back to an 8-bit page. The file still counts as UTF-8,
  // and the exit status is 1.
  const std::string mixed = dir.Write("mixed.sub", "{10}{20}Caf\xC3\xA9 cr\xC3\xA8me\n{30}{40}Na\xEFve\n");
  const std::string out = dir.File("out.bis");
  const std::string missing = dir.File("missing.srt");
  // The directory in this path is never made, so the output cannot be opened although the input is
  // good.
  const std::string nowhere = dir.File("no-such-dir/out.bis");
  // Seven Russian letters, each written in Latin letters; one line each.
  const std::string russian =
      dir.Write("ru.sub", "{10}{20}\xD0\x94\xD0\xB0\xD0\xB2\xD0\xB0\xD0\xB9 \xD0\xB6\xD0\xB5\n");
  // Recognized as ASS, yet its one event is a Comment, which is not shown. Nothing was passed over
  // or dropped either, so the message is the plain "no cue in the file" rather than the form that
  // counts lines.
  const std::string no_cue =
      dir.Write("comments.ass", "[Events]\nComment: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,x\n");
  struct Case {
    // Borrowed pointers, mostly from c_str(): the strings behind them must neither change nor move
    // until the loop at the end has run.
    std::vector<const char*> args;
    int status;
    // Empty stands for "nothing written". The loop removes OUT before each run, so bytes found
    // there can only come from that run.
    std::string written;  // what OUT holds afterwards
    std::string message;  // a part of the messages
  };
  // Opening the one waits for a writer, reading the other never ends.
  ScopedFifo fifo(dir.File("fifo.srt"));
  // Comes back empty where the platform has no such device; the case for it is then left out
  // further down.
  const std::string device = EndlessDevice();
  // The two Russian rows differ just in --all. Each letter that is replaced counts, repeated ones
  // too: seven in all, so three are listed and "4 more" follow, while --all lists the seven. One
  // letter may become two, as the sixth becomes "zh". With 29,97 the comma is read as a decimal
  // point: 1 s is 29.97 and so frame 31, 2 s is 59.94 and so frame 61. One row puts its option
  // after the file names, which must work as well.
  std::vector<Case> cases = {
      {{"--fps", "25", "--codepage", "cp1250", srt.c_str(), out.c_str()},
       0,
       "{26}{51}Pchn\xB9\xE6\n",
       "times become frames at 25 fps\n"},
      {{"--fps", "25", srt.c_str(), out.c_str()},
       0,
       "{26}{51}Pchnac\n",
       "U+0105 (ą) is not in iso-8859-1; written as a"},
      {{russian.c_str(), out.c_str()},
       1,
       "{10}{20}Davaj zhe\n",
       "line 1: U+0432 (в) is not in iso-8859-1; written as v\n... and 4 more like it\n"},
      {{"--all", russian.c_str(), out.c_str()},
       1,
       "{10}{20}Davaj zhe\n",
       "line 1: U+0430 (а) is not in iso-8859-1; written as a\nline 1: U+0439 (й) is not in iso-8859-1; written as j\n"
       "line 1: U+0436 (ж) is not in iso-8859-1; written as zh\nline 1: U+0435 (е) is not in iso-8859-1; written as e\n"
       "letters of another script written in Latin letters: 7\n"},
      {{"--fps", "25", no_cue.c_str(), out.c_str()}, 2, "", "no cue in the file; nothing written\n"},
      {{sub.c_str(), out.c_str(), "--codepage", "iso-8859-2"}, 0, "{10}{20}\xA3\xF3\x64\xBC\n", "UTF-8"},
      {{srt.c_str(), out.c_str()}, 2, "", "a SubRip file needs --fps"},
      {{"--fps", "25", missing.c_str(), out.c_str()}, 2, "", "missing.srt cannot be read"},
      {{"--fps", "25", srt.c_str(), nowhere.c_str()}, 2, "", "out.bis cannot be written"},
      {{"--fps", "29,97", srt.c_str(), out.c_str()}, 0, "{31}{61}Pchnac\n", "times become frames at 29.97 fps\n"},
      {{"--fps", "fast", srt.c_str(), out.c_str()}, 2, "", "--fps fast is no frame rate"},
      {{"--input-fps=0", sub.c_str(), out.c_str()}, 2, "", "--input-fps 0 is no frame rate"},
      {{mixed.c_str(), out.c_str()},
       1,
       "{10}{20}Caf\xE9 cr\xE8me\n{30}{40}Na\xEFve\n",
       "text read as UTF-8 but for 1 line not UTF-8, read as windows-1252 (detected)\n"
       "line 2: not UTF-8; read as windows-1252\n"},
      {{"--fps", "25", prose.c_str(), out.c_str()}, 2, "", "not a subtitle format subconv reads"},
      {{"--codepage", "utf-8", srt.c_str(), out.c_str()}, 2, "", "unknown code page utf-8"},
      {{"--frames", srt.c_str(), out.c_str()}, 2, "", "subconv: unknown option --frames"},
      {{srt.c_str()}, 2, "", "subconv: OUT is required"},
  };
  // The FIFO and the endless device share this ending. Both must be told from a regular file
  // before they are opened for reading, or the run would hang instead of failing.
  const std::string not_regular = " cannot be read: it is not a regular file";
  // Text in a script the overlay can't draw, in its page or in UTF-8: nothing
  // is written, and the message says why.
  std::vector<std::string> other_scripts;
  // Two files for each entry, its own page first and UTF-8 second, so entry n owns the indexes 2n
  // and 2n + 1. The vector is filled completely here, before any c_str() is taken from it: growing
  // it later could move short strings and leave the cases with dangling pointers.
  for (const OtherScriptDialogue& d : kOtherScriptDialogue) {
    other_scripts.push_back(dir.Write(std::string(d.page) + ".srt", d.bytes));
    other_scripts.push_back(dir.Write(std::string(d.page) + "-utf8.srt", d.utf8));
  }
  for (size_t i = 0; i < other_scripts.size(); ++i) {
    // Halving undoes the pairing: files 6 and 7 both belong to entry 3.
    const OtherScriptDialogue& d = kOtherScriptDialogue[i / 2];
    // The script's name has to be the same for both files of an entry, whether it was told from an
    // 8-bit page or from UTF-8 characters.
    cases.push_back({{"--fps", "25", other_scripts[i].c_str(), out.c_str()},
                     2,
                     "",
                     std::string("the text is ") + d.script + ", which the overlay can't draw: "});
  }
  // Index 0 is the first entry in its own page, so this case and the next need the Arabic text to
  // stay first in the dialogue table. The page is given here by a short name, cp1256, and reported
  // by its full one. As the user named it, the report does not say "detected".
  cases.push_back(
      {{"--fps", "25", "--input-codepage", "cp1256", other_scripts[0].c_str(), out.c_str()},
       2,
       "",
       "text is not UTF-8; read as windows-1256 (Arabic)\nthe text is Arabic, which the overlay can't draw: "
       "it draws one byte a glyph, left to right, without joining letters; no code page it can show holds "
       "Arabic\n"});
  // The same file without --input-codepage: the page must be found from the bytes, and the report
  // has to say that it was.
  cases.push_back({{"--fps", "25", other_scripts[0].c_str(), out.c_str()},
                   2,
                   "",
                   "text is not UTF-8; read as windows-1256 (Arabic, detected)\n"});
  // 7-bit Japanese, UTF-8 too by its bytes, is told by its escape sequences.
  size_t iso_2022_jp = 0;
  while (strcmp(kOtherScriptDialogue[iso_2022_jp].page, "iso-2022-jp") != 0) ++iso_2022_jp;
  // Doubling the entry's index picks the file in its own encoding. The search above has no end
  // test, so it relies on the table having an iso-2022-jp entry.
  cases.push_back({{"--fps", "25", other_scripts[2 * iso_2022_jp].c_str(), out.c_str()},
                   2,
                   "",
                   "text read as iso-2022-jp (Japanese, detected by its escape sequences)\nthe text is Japanese"});
  // The page that the Arabic case could name for its input is unknown as an output page: what can
  // be read and what can be written are two separate lists.
  cases.push_back({{"--fps", "25", "--codepage", "windows-1256", srt.c_str(), out.c_str()},
                   2,
                   "",
                   "unknown code page windows-1256"});
  // The expected text goes on into the list of known pages, which fixes windows-1250 as the first
  // one named.
  cases.push_back({{"--fps", "25", "--input-codepage", "koi8-k", srt.c_str(), out.c_str()},
                   2,
                   "",
                   "unknown code page koi8-k; known: windows-1250"});
  // Where no FIFO could be made, the case is left out rather than failed.
  if (fifo.made())
    cases.push_back({{"--fps", "25", fifo.path().c_str(), out.c_str()}, 2, "", fifo.path() + not_regular});
  {
    // A subtitle file given as the movie. The rate is needed before any time can become a frame,
    // so the run ends here although the same file is a good IN.
    cases.push_back({{"--fps-of", srt.c_str(), srt.c_str(), out.c_str()},
                     2,
                     "",
                     // Which words follow depends on the demuxers the build's FFmpeg has.
                     "subconv: --fps-of: " + srt + ": not a movie"});
    // A movie that cannot be opened gets the wording of an unreadable file, with the option named
    // in front, so that the user can tell which of the two inputs is meant.
    cases.push_back({{"--fps-of", missing.c_str(), srt.c_str(), out.c_str()},
                     2,
                     "",
                     "subconv: --fps-of: " + missing + " cannot be read"});
  }
  if (!device.empty()) cases.push_back({{"--fps", "25", device.c_str(), out.c_str()}, 2, "", device + not_regular});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Without this, the output of an earlier case would satisfy, or spoil, the check of one that
    // must write nothing.
    remove(out.c_str());
    std::string standard_output, messages;
    // The arguments leave out the program's name: the count is that of the words after it.
    EXPECT_EQ(c.status, RunSubconv(static_cast<int>(c.args.size()), c.args.data(), standard_output, messages));
    EXPECT_NE(std::string::npos, messages.find(c.message)) << messages;
    EXPECT_EQ(c.written, ReadFileBytes(out));
  }
  // Asked once, after the loop, because it covers the whole run: a reader that opened the FIFO at
  // any point fails the test here.
  EXPECT_FALSE(fifo.waited_on()) << "a reader waited on the FIFO";
}

// The frame rate taken from a movie, which may be named as a game names its
// movies whatever it holds.
TEST(Subconv, FpsOfTakesTheFrameRateFromTheMovie) {
  // Comes before any setup, so that a build that can't make movies reports a skip and not a
  // failure.
  ZAMO_SKIP_WITHOUT_TEST_MOVIES();
  ScopedTempDir dir;
  const std::string srt = dir.Write("in.srt", "1\n00:00:01,000 --> 00:00:02,000\nPchn\xC4\x85\xC4\x87\n");
  const std::string out = dir.File("out.bis");
  std::string movie, game_movie, error;
  // A missing movie would turn the cases below into tests of the "cannot be read" message, so the
  // test stops here. The name must be one that the movie table holds, since the result of the
  // search is dereferenced at once.
  ASSERT_TRUE(MakeTestMovie(*FindTestMovie("ffv1-23.976fps-silent.mkv"), dir.path(), movie, error)) << error;
  // WebM content under a .bik name. The rate has to come from what the file holds, as its
  // extension points to another format.
  ASSERT_TRUE(MakeTestMovie(*FindTestMovie("vp8-15fps.webm"), dir.path(), game_movie, error, "intro.bik")) << error;
  struct Case {
    std::vector<const char*> args;
    int status;
    std::string written;  // what OUT holds afterwards
    std::string message;  // a part of the messages
  };
  // The subtitle runs from 1 s to 2 s. At 24000/1001 fps these are 23.976 and 47.952, which round
  // to 24 and 48 and give frames 25 and 49; at 15 fps they are frames 16 and 31. The last row
  // gives the rate twice and is refused without choosing, even though each option alone would do.
  const Case cases[] = {
      {{"--fps-of", movie.c_str(), srt.c_str(), out.c_str()},
       0,
       "{25}{49}Pchnac\n",
       "frame rate 24000/1001 (23.976 fps) from " + movie + "\n"},
      {{"--fps-of", game_movie.c_str(), srt.c_str(), out.c_str()},
       0,
       "{16}{31}Pchnac\n",
       "frame rate 15/1 (15 fps) from " + game_movie + "\n"},
      {{"--fps", "25", "--fps-of", movie.c_str(), srt.c_str(), out.c_str()},
       2,
       "",
       "subconv: --fps and --fps-of both give the frame rate; give one of them\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // The three cases share OUT, and the last one must find it absent afterwards.
    remove(out.c_str());
    std::string standard_output, messages;
    EXPECT_EQ(c.status, RunSubconv(static_cast<int>(c.args.size()), c.args.data(), standard_output, messages));
    EXPECT_NE(std::string::npos, messages.find(c.message)) << messages;
    EXPECT_EQ(c.written, ReadFileBytes(out));
  }
}

// --out-dir: each IN to DIR/<its name>.bis. Every case runs in a folder of
// its own holding the inputs below (and, where `before` says, more).
TEST(Subconv, OutDirConvertsEachInputToItsOwnName) {
  // Stands in each folder as a.srt and as src/film.pl.srt. Its two accented letters are outside
  // iso-8859-1, but they have readable forms, so it converts with status 0.
  const std::string polish = "1\n00:00:01,000 --> 00:00:02,000\nPchn\xC4\x85\xC4\x87\n";
  // Complete, because the messages of this test are compared whole and not searched.
  const std::string polish_report =
      "the text is Central European, which iso-8859-1 lacks: --codepage windows-1250 keeps it (with a font made by "
      "subfont --codepage windows-1250)\ntext read as UTF-8\nformat: SubRip\ntimes become frames at 25 fps\n"
      "line 3: U+0105 (ą) is not in iso-8859-1; written as a\nline 3: U+0107 (ć) is not in iso-8859-1; written as c\n"
      "characters written in a readable form: 2\n";
  // Written both as a.vtt and as notes, a name without an extension: the format has to be told
  // from the content.
  const std::string webvtt = "WEBVTT\n\n00:01.000 --> 00:02.000\nHi\n";
  const std::string webvtt_report = "format: WebVTT\ntimes become frames at 25 fps\n";
  // The bytes of each file made beforehand. A refused run must leave them as they are; a run that
  // replaces an old output must leave none of them.
  const std::string frames = "{1}{2}old\n";
  // The paths in args, before and written are all relative to the folder that the loop makes for
  // the case.
  struct Case {
    const char* what;
    std::vector<const char*> args;
    // Made in the order given, so a directory has to stand before the files inside it.
    std::vector<std::string> before;  // made first: a directory where the name ends in "/", else a file
    int status;
    // Empty bytes mean that the output must not have been written. Files that are not named here
    // are not looked at.
    std::vector<std::pair<const char*, std::string>> written;  // each output and its bytes
    // Compared for equality, which also shows that nothing was converted, or reported on, beside
    // the lines listed.
    std::string messages;                                      // all of them
  };
  // The report for the file .ru, which is frame-based and states no rate: --fps 25 then has
  // nothing to re-time from, so the frames stay and the report says so. Its two letters written in
  // Latin make the status 1.
  const std::string russian_report =
      "the text is Cyrillic, which iso-8859-1 lacks: --codepage windows-1251 keeps it (with a font made by subfont "
      "--codepage windows-1251)\ntext read as UTF-8\nformat: frame-based\n"
      "line 1: U+0414 (Д) is not in iso-8859-1; written as D\nline 1: U+0430 (а) is not in iso-8859-1; written as a\n"
      "--fps 25: the file gives no frame rate to re-time from; frames kept (--input-fps gives it)\n"
      "letters of another script written in Latin letters: 2\n";
  // Żółw, żółw; Привет, привет; ÄÖ, äö.
  const std::string zolw_upper = "\xC5\xBB\xC3\xB3\xC5\x82w", zolw = "\xC5\xBC\xC3\xB3\xC5\x82w";
  // The pairs differ in case alone. In UTF-8 their bytes differ outside the ASCII range, so a
  // comparison that folds just A to Z would take them for different files.
  const std::string privet_upper = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";
  const std::string privet = "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";
  const std::string umlauts_upper = "\xC3\x84\xC3\x96", umlauts = "\xC3\xA4\xC3\xB6";
  // Upper and lower case take turns, so that entries 0 and 1, 2 and 3, and 4 and 5 clash. The
  // first case takes its arguments from these strings and also has the files made from them, so
  // the vector must outlive the table.
  const std::vector<std::string> cased = {zolw_upper + ".srt", zolw + ".srt",          privet_upper + ".srt",
                                          privet + ".srt",     umlauts_upper + ".srt", umlauts + ".srt"};
  // Refusals are made for the whole command before any input is converted, and all clashes are
  // listed, not just the first. A clash is told against the first input of that name: a.vtt and
  // A.srt are both set against a.srt, and the message spells the output after the later one. An
  // unreadable input is different: it fails alone, the others are converted, and the status is the
  // worst of them. In names, film.pl.srt loses just .srt, and .ru keeps its leading dot and
  // becomes .ru.bis.
  std::vector<Case> cases = {
      {"names that differ in letter case alone, in Polish, Russian and German: one file on Windows, refused everywhere",
       {"--fps", "25", "--out-dir", "out", cased[0].c_str(), cased[1].c_str(), cased[2].c_str(), cased[3].c_str(),
        cased[4].c_str(), cased[5].c_str()},
       cased,
       2,
       {{"out/a.bis", ""}},
       "subconv: " + cased[0] + " and " + cased[1] + " would both be written as out/" + zolw +
           ".bis; nothing written\nsubconv: " + cased[2] + " and " + cased[3] + " would both be written as out/" +
           privet + ".bis; nothing written\nsubconv: " + cased[4] + " and " + cased[5] +
           " would both be written as out/" + umlauts + ".bis; nothing written\n"},
      {"every input missing: no conversion, and no directory made",
       {"--fps", "25", "--out-dir", "out", "missing.srt", "gone.vtt"},
       {},
       2,
       {},
       "missing.srt -> out/missing.bis:\nsubconv: missing.srt cannot be read: " + std::string(strerror(ENOENT)) +
           "\ngone.vtt -> out/gone.bis:\nsubconv: gone.vtt cannot be read: " + std::string(strerror(ENOENT)) + "\n"},
      {"the movie of --fps-of named as an output of --out-dir",
       {"--fps-of", "out/a.bis", "--out-dir", "out", "a.srt"},
       {"out/", "out/a.bis"},
       2,
       {{"out/a.bis", frames}},
       "subconv: out/a.bis is both the input and the output; nothing written\n"},
      {"the movie of --fps-of, by another name, as an output of --out-dir",
       {"--fps-of", "./out/a.bis", "--out-dir", "out", "a.srt"},
       {"out/", "out/a.bis"},
       2,
       {{"out/a.bis", frames}},
       "subconv: out/a.bis is the same file as the input ./out/a.bis; nothing written\n"},
      {"the movie of --fps-of as OUT",
       {"--fps-of", "intro.bik", "a.srt", "intro.bik"},
       {"intro.bik"},
       2,
       {{"intro.bik", frames}},
       "subconv: intro.bik is both the input and the output; nothing written\n"},
      {"the movie of --fps-of, by another name, as OUT",
       {"--fps-of", "intro.bik", "a.srt", "./intro.bik"},
       {"intro.bik"},
       2,
       {{"intro.bik", frames}},
       "subconv: ./intro.bik is the same file as the input intro.bik; nothing written\n"},
      {"three formats, the status the worst of theirs; the extension from the last dot, none before a leading one",
       {"--fps", "25", "--out-dir", "out", "src/film.pl.srt", "notes", ".ru"},
       {},
       1,
       {{"out/film.pl.bis", "{26}{51}Pchnac\n"}, {"out/notes.bis", "{26}{51}Hi\n"}, {"out/.ru.bis", "{10}{20}Da\n"}},
       "src/film.pl.srt -> out/film.pl.bis:\n" + polish_report + "notes -> out/notes.bis:\n" + webvtt_report +
           ".ru -> out/.ru.bis:\n" + russian_report},
      {"an input that can't be read fails alone; DIR ending in a separator; an old output replaced",
       {"--fps", "25", "--out-dir", "out/", "missing.srt", "a.vtt"},
       {"out/", "out/a.bis"},
       2,
       {{"out/a.bis", "{26}{51}Hi\n"}, {"out/missing.bis", ""}},
       "missing.srt -> out/missing.bis:\nsubconv: missing.srt cannot be read: " + std::string(strerror(ENOENT)) +
           "\na.vtt -> out/a.bis:\n" + webvtt_report},
      {"two inputs of one output name: every refusal, and nothing read or made",
       {"--fps", "25", "--out-dir", "out", "a.srt", "a.vtt", "notes", "A.srt"},
       {},
       2,
       {{"out/a.bis", ""}, {"out/notes.bis", ""}},
       "subconv: a.srt and a.vtt would both be written as out/a.bis; nothing written\n"
       "subconv: a.srt and A.srt would both be written as out/A.bis; nothing written\n"},
      {"an output that is an input",
       {"--fps", "25", "--out-dir", ".", "a.vtt", "old.bis"},
       {"old.bis"},
       2,
       {{"old.bis", frames}, {"a.bis", ""}},
       "subconv: ./old.bis is the same file as the input old.bis; nothing written\n"},
      {"an output that is a directory",
       {"--fps", "25", "--out-dir", "out", "notes", "a.vtt"},
       {"out/", "out/notes.bis/"},
       2,
       {{"out/a.bis", ""}},
       "subconv: out/notes.bis is not a regular file; nothing written\n"},
      {"DIR that is a file",
       {"--fps", "25", "--out-dir", "old.bis", "a.vtt"},
       {"old.bis"},
       2,
       {{"old.bis", frames}},
       "subconv: old.bis is not a directory; nothing written\n"},
      {"DIR whose parent is missing: DIR alone is made",
       {"--fps", "25", "--out-dir", "no/out", "a.vtt"},
       {},
       2,
       {},
       "subconv: no/out cannot be made: the directory it would be in does not exist; nothing written\n"},
      {"more than two files without --out-dir",
       {"--fps", "25", "a.vtt", "notes", "out.bis"},
       {},
       2,
       {{"out.bis", ""}},
       "subconv: IN OUT names two files; to convert more, write them to a directory with --out-dir DIR; see subconv "
       "--help\n"},
      {"--out-dir without a name",
       {"--out-dir", "", "a.vtt"},
       {},
       2,
       {},
       "subconv: --out-dir names no directory; see subconv --help\n"},
  };
  // Where names differ in letter case alone, they name one file.
  if (kPlatformFoldsNameCase)
    cases.push_back({"the movie of --fps-of as OUT, in capitals",
                     {"--fps-of", "intro.bik", "a.srt", "INTRO.BIK"},
                     {"intro.bik"},
                     2,
                     {{"intro.bik", frames}},
                     "subconv: INTRO.BIK is the same file as the input intro.bik; nothing written\n"});
  // Where the C runtime expands patterns, one that matched nothing is left
  // as typed: it is said so, and makes no output name of its own.
  if (PlatformIsUnmatchedPattern("*.vtt")) {
    // Both patterns would give the same output name if they were treated as files, and the command
    // would be refused as a clash. The expected run instead names each in its turn, converts a.vtt
    // between them and ends in 2.
    cases.push_back(
        {"a pattern that matched no file, beside a file",
         {"--fps", "25", "--out-dir", "out", "*.vtt", "a.vtt", "*.VTT"},
         {"out/"},
         2,
         {{"out/a.bis", "{26}{51}Hi\n"}},
         "subconv: *.vtt matches no file\na.vtt -> out/a.bis:\n" + webvtt_report + "subconv: *.VTT matches no file\n"});
    // With IN OUT, the pattern is the sole input, so nothing is left to convert and out.bis is not
    // made.
    cases.push_back({"a pattern that matched no file as IN",
                     {"--fps", "25", "*.srt", "out.bis"},
                     {},
                     2,
                     {{"out.bis", ""}},
                     "subconv: *.srt matches no file\n"});
  }
  // Each case starts from the same four files in a new folder, so what one case writes cannot
  // reach the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The commands and the checks use relative names, so the new folder has to be the working
    // directory while the case runs.
    ScopedTempDir dir(true);
    dir.Write("a.vtt", webvtt);
    dir.Write("a.srt", polish);
    dir.Write("notes", webvtt);
    dir.Write(".ru", "{10}{20}\xD0\x94\xD0\xB0\n");
    // Has to come before the file inside it is written. It is an ASSERT, since the cases can't run
    // as described without it.
    ASSERT_TRUE(PlatformMakeDirectory("src"));
    dir.Write("src/film.pl.srt", polish);
    for (const std::string& name : c.before) {
      // The slash at the end is what marks a directory; back() needs the names in the table to be
      // non-empty.
      if (name.back() == '/') {
        ASSERT_TRUE(PlatformMakeDirectory(name.c_str())) << name;
      } else {
        dir.Write(name, frames);
      }
    }
    std::string standard_output, messages;
    EXPECT_EQ(c.status, RunSubconv(static_cast<int>(c.args.size()), c.args.data(), standard_output, messages));
    EXPECT_EQ(c.messages, messages);
    // Read after the run whatever its status, so a refused command is checked for old files kept
    // as well as for new ones not made.
    for (const auto& [name, bytes] : c.written) EXPECT_EQ(bytes, ReadFileBytes(name)) << name;
    // A refusal makes no directory, nor does a missing parent.
    if (c.status == 2 && c.before.empty()) {
      // Holds for refusals and for commands whose inputs all fail: the directory must not be made
      // until there is something to put in it. Cases that made files or directories first are left
      // out, as "out" may be one of them.
      EXPECT_FALSE(PlatformIsDirectory("out"));
    }
    // The one case that names no/out must fail rather than make both levels. The check costs
    // nothing in the other cases, where nothing should make this directory either.
    EXPECT_FALSE(PlatformIsDirectory("no"));
  }
}

// A conversion that fails to write leaves the old output whole, and the
// input is never the output.
TEST(Subconv, NoFileThatExistedIsLostOrCut) {
  // Two ways to lose a file: naming the input as OUT, and a disk that stops taking bytes halfway.
  // In both the command must end in 2 with each of the two files byte for byte as before.
  ScopedTempDir dir;
  const std::string subrip = "1\n00:00:01,000 --> 00:00:02,000\nHello\n";
  const std::string srt = dir.Write("in.srt", subrip);
  const std::string old_output = dir.Write("old.bis", "{1}{2}old\n");
  // A copy of the platform's functions with one replaced: opening and the rest still act on real
  // files, and just the writing of bytes reports failure, as on a full disk.
  FileIo failing = PlatformFileIo();
  failing.write = [](void*, FILE*, const char*, size_t) { return false; };
  const struct {
    std::string out;
    // Also tells the rows apart: the loop compares this address with that of the platform's own
    // table, so a copy of it, even with the same functions, would not count as the platform's.
    const FileIo* io;
    std::string message;
  } cases[] = {
      {srt, &PlatformFileIo(), "subconv: " + srt + " is both the input and the output; nothing written\n"},
      {old_output, &failing, "subconv: " + old_output + " cannot be written"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const char* const args[] = {"--fps", "25", srt.c_str(), c.out.c_str()};
    std::string standard_output, messages;
    // The last argument takes the place of the platform's file functions, which the shorter calls
    // elsewhere in this file leave to the default.
    EXPECT_EQ(2, RunSubconv(4, args, standard_output, messages, *c.io));
    EXPECT_NE(std::string::npos, messages.find(c.message)) << messages;
    // A refusal of the output comes before any report of the input.
    if (c.io == &PlatformFileIo()) {
      // Equality shows that the clash was found before the input was read. In the failing-write
      // row the conversion has run by then and its report stands before the error, so there the
      // message can only be searched for.
      EXPECT_EQ(c.message, messages);
    }
    // Both files are checked in both rows: the write that fails must not harm the input, nor the
    // refusal the old output.
    EXPECT_EQ(subrip, ReadFileBytes(srt));
    EXPECT_EQ("{1}{2}old\n", ReadFileBytes(old_output));
  }
}

// --- Every format in every encoding -----------------------------------------

std::string AppendUtf16(const std::u32string& text, bool big_endian) {
  std::string out;
  // Writes one 16-bit unit as two bytes in the order asked for. The mark and the text go through
  // it alike, so the mark always tells the order of what follows.
  auto unit = [&](uint32_t u) {
    const char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
    out += big_endian ? high : low;
    out += big_endian ? low : high;
  };
  // The byte-order mark: FF FE when little-endian, FE FF when big-endian.
  unit(0xFEFF);
  for (char32_t c : text) {
    // Characters above U+FFFF take two units, ten bits in each, after 0x10000 is taken off.
    // U+1F600 leaves 0xF600: its upper bits, 0x3D, give D83D and its lower ten, 0x200, give DE00.
    if (c >= 0x10000) {
      unit(0xD800 + ((c - 0x10000) >> 10));
      unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      unit(c);
    }
  }
  return out;
}

// The characters of UTF-8 text (the fixtures are valid UTF-8).
std::u32string Characters(const std::string& utf8) {
  std::u32string out;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    // The number of bytes after the lead one, read off its range. A continuation byte taken for a
    // lead would count as one of two bytes, so the index has to land on the start of a character
    // each time.
    const size_t extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    // The longer the sequence, the fewer bits the lead byte holds: the mask is 0x1F, 0x0F or 0x07
    // for one, two or three further bytes. For "é", C3 A9, the lead leaves 3, and 3 << 6 with 0x29
    // added gives 0xE9.
    char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
    for (size_t k = 1; k <= extra; ++k) c = (c << 6) | (utf8[i + k] & 0x3F);
    out += c;
    i += extra + 1;
  }
  return out;
}

// The text with UTF-32's byte-order mark, one unit a character.
std::string AppendUtf32(const std::u32string& text, bool big_endian) {
  std::string out;
  // Putting the mark in front as a character lets the one loop below give it the right byte order
  // too.
  for (char32_t c : U"\uFEFF" + text) {
    // The shift falls from 24 to 0 for big-endian and rises from 0 to 24 for little-endian. The
    // shift binds before the &, so a single byte is left each time.
    for (int i = 0; i < 4; ++i) out += static_cast<char>(c >> (8 * (big_endian ? 3 - i : i)) & 0xFF);
  }
  return out;
}

// The values index kEncodingNames, so the two must keep one order, and an encoding added here
// needs its name there and a case in Encoded. It is tested just if kEncodings lists it as well.
enum Encoding { kUtf8, kUtf8WithMark, kUtf16Le, kUtf16Be, kUtf32Le, kUtf32Be, kWindows1252 };
const Encoding kEncodings[] = {kUtf8, kUtf8WithMark, kUtf16Le, kUtf16Be, kUtf32Le, kUtf32Be, kWindows1252};
// Mostly labels for a failing case, but the two UTF-32 names are also looked for in the report and
// must be spelled as the converter spells them.
const char* const kEncodingNames[] = {"UTF-8",     "UTF-8 with mark", "UTF-16 LE",   "UTF-16 BE",
                                      "UTF-32 LE", "UTF-32 BE",       "windows-1252"};

// Gives the bytes of a fixture in the encoding asked for. The fixtures are UTF-8 in this source,
// so the first two cases need no decoding; the others go through Characters and build their bytes
// from code points.
std::string Encoded(const std::string& utf8, Encoding encoding) {
  switch (encoding) {
    case kUtf8: return utf8;
    case kUtf8WithMark: return "\xEF\xBB\xBF" + utf8;
    case kUtf16Le:
    case kUtf16Be: return AppendUtf16(Characters(utf8), encoding == kUtf16Be);
    case kUtf32Le:
    case kUtf32Be: return AppendUtf32(Characters(utf8), encoding == kUtf32Be);
    case kWindows1252: {
      std::string out;
      // One byte for each character, so the fixtures may hold just what windows-1252 has. "é"
      // becomes E9, which is not valid UTF-8 before a space or a letter, and so the file is read
      // in the input code page.
      for (char32_t c : Characters(utf8)) out += static_cast<char>(EncodeInCodePage(*FindCodePage("windows-1252"), c));
      return out;
    }
  }
  // The enumerators all return above; this satisfies the compiler for a value outside them.
  return std::string();
}

struct FormatCase {
  // Looked for in the report after "format: ", so it has to be the converter's own name for the
  // format.
  const char* format;
  std::string file;    // UTF-8
  // One result for all encodings of the file. The second cue starts at 2.5 s in most files: 62.5
  // rounds up to 63, so frame 64. A TMPlayer line gives no end: its cue lasts until the next
  // line's time, here the empty one at 2 s, and the last cue is given 3 s, so that it runs from
  // frame 76 to 151.
  std::string output;  // iso-8859-1
};

// Each file: two cues, one with "é" and markup of its format, one of two lines.
const FormatCase kFormatFiles[] = {
    {"SubRip",
     "1\r\n00:00:01,000 --> 00:00:02,000\r\n<i>Café</i> noir\r\n\r\n2\r\n00:00:02,500 --> 00:00:04,000\r\nDeux\r\n"
     "lignes\r\n",
     "{26}{51}Caf\xE9 noir\n{64}{101}Deux lignes\n"},
    {"WebVTT",
     "WEBVTT - sample\n\nNOTE a comment\nover two lines\n\nSTYLE\n::cue { color: yellow }\n\nREGION\nid:r1\n\n"
     "intro\n00:01.000 --> 00:02.000 align:start position:10%\n<v Anna>Café</v> <c.loud>noir</c>\n\n"
     "00:00:02.500 --> 00:00:04.000\nDeux\n<i>lignes</i>\n",
     "{26}{51}Caf\xE9 noir\n{64}{101}Deux lignes\n"},
    {"ASS",
     "[Script Info]\nScriptType: v4.00+\n\n[V4+ Styles]\nFormat: Name, Fontname\nStyle: Default,Arial\n\n[Events]\n"
     "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
     "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,{\\an8}Café noir\n"
     "Comment: 0,0:00:01.50,0:00:02.00,Default,,0,0,0,,not shown\n"
     "Dialogue: 0,0:00:02.50,0:00:04.00,Default,,0,0,0,,Deux\\Nlignes, encore\n",
     "{26}{51}Caf\xE9 noir\n{64}{101}Deux lignes, encore\n"},
    {"SSA",
     "[Script Info]\nScriptType: v4.00\n\n[V4 Styles]\nFormat: Name, Fontname\nStyle: Default,Arial\n\n[Events]\n"
     "Format: Marked, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
     "Dialogue: Marked=0,0:00:01.00,0:00:02.00,Default,,0000,0000,0000,,Café {\\i1}noir{\\i0}\n"
     "Dialogue: Marked=0,0:00:02.50,0:00:04.00,Default,,0000,0000,0000,,Deux, lignes\n",
     "{26}{51}Caf\xE9 noir\n{64}{101}Deux, lignes\n"},
    {"MPL2", "[10][20]/Café noir\n[25][40]Deux|/lignes\n", "{26}{51}Caf\xE9 noir\n{64}{101}Deux lignes\n"},
    {"SubViewer 2",
     "[INFORMATION]\n[TITLE]Sample\n[AUTHOR]\n[END INFORMATION]\n[SUBTITLE]\n[COLF]&HFFFFFF,[SIZE]18,[FONT]Arial\n"
     "00:00:01.00,00:00:02.00\nCafé noir\n\n00:00:02.50,00:00:04.00\nDeux[br]lignes\n",
     "{26}{51}Caf\xE9 noir\n{64}{101}Deux lignes\n"},
    {"TMPlayer", "00:00:01:Café noir\n00:00:02=\n00:00:03:Deux|lignes\n",
     "{26}{51}Caf\xE9 noir\n{76}{151}Deux lignes\n"},
    {"frame-based", "{1}{1}25\n{26}{51}{y:i}Café noir\n{64}{101}Deux|lignes\n",
     "{26}{51}Caf\xE9 noir\n{64}{101}Deux lignes\n"},
};

// Crosses the eight files with the seven encodings, 56 conversions. The encoding must make no
// difference to the cues, and the format must be recognized after decoding, not from the raw
// bytes.
TEST(Subconv, EveryFormatInEveryEncodingGivesItsBytes) {
  for (const FormatCase& c : kFormatFiles) {
    for (Encoding encoding : kEncodings) {
      SCOPED_TRACE(std::string(c.format) + " in " + kEncodingNames[encoding]);
      // The rate is given for all formats. It leaves the frame-based file's frames alone, since
      // that file's first line says 25 fps too.
      ConvertOptions options{Rate("25"), FindCodePage("iso-8859-1"), FindCodePage("windows-1252"), {0, 0}};
      std::string output, report;
      EXPECT_EQ(kConverted, ConvertSubtitles(Encoded(c.file, encoding), options, output, report)) << report;
      EXPECT_EQ(c.output, output);
      EXPECT_NE(std::string::npos, report.find(std::string("format: ") + c.format + "\n")) << report;
      // The little-endian UTF-32 mark, FF FE 00 00, begins with the UTF-16 one, FF FE. A reader
      // that tested for UTF-16 first would take the wrong path, so here the report must name the
      // encoding.
      if (encoding == kUtf32Le || encoding == kUtf32Be) {
        EXPECT_NE(std::string::npos, report.find(std::string("text read as ") + kEncodingNames[encoding])) << report;
      }
    }
  }
}

// --- Markup and timing --------------------------------------------------------

struct TextCase {
  const char* what;
  const char* text;     // of the cue {10}{20}
  // Compared with the whole output, so the blanks that are left where markup was removed count
  // too: "a <00:00:01.500>b" keeps the blank before the tag.
  const char* written;  // what follows {10}{20}; null: the cue is dropped
};

// The rows come in two kinds: markup that has to go, and text that merely looks like it and must
// stay. An angle bracket alone makes no tag: "<i love you>" is no tag of a known form and "<5>"
// has no colon to make it a time. Likewise \pos and \pbo begin like \p but are followed by no
// scale, so the text after them is not taken for a drawing.
const TextCase kMarkup[] = {
    {"italics", "<i>a</i>", "a"},
    {"spacing inside tags", "< b >a</ b >< u>c< /u >", "ac"},
    {"strike-through", "<s>a</s>", "a"},
    {"font with attributes", "<font color=\"red\" face=\"Arial\">a</font>", "a"},
    {"WebVTT class", "<c.yellow.bg_x>a</c>", "a"},
    {"WebVTT voice", "<v Anna Smith>a</v>", "a"},
    {"WebVTT language", "<lang en-GB>a</lang>", "a"},
    {"ruby", "<ruby>a<rt>b</rt></ruby>", "ab"},
    {"time tag", "a <00:00:01.500>b", "a b"},
    {"ASS override blocks", "{\\an8}a{\\i1}b{ \\i0}", "ab"},
    {"ASS breaks and hard space", "a\\Nb\\nc\\hd", "a b c d"},
    {"frame-based control codes in any case", "{y:i}a{Y:b}{c:$0000FF}{F:Arial}{s:12}{P:1}b", "ab"},
    {"a slash that starts a line", "/a|/b", "a b"},
    {"not tags: words in angle brackets, other braces", "<i love you> {x:1} a<b {\\", "<i love you> {x:1} a<b {\\"},
    {"not a time tag: a number without a colon", "1 <5> 9", "1 <5> 9"},
    {"ASS drawings of any scale, up to a \\p0 among other tags",
     "a{\\p1}m 0 0 l 9 9{\\p0}b{\\p12}m 1 1{\\pos(1,2)\\p0}c", "abc"},
    {"\\pos and \\pbo start no drawing", "{\\pos(10,20)\\pbo5}a", "a"},
    {"a cue that was all markup", "<i></i>{\\an8}", nullptr},
    {"a cue that was all drawing", "{\\p1}m 0 0 l 100 0 100 100", nullptr},
};

// The markup of each format is put into a frame-based cue, which shows that the tags are removed
// whatever format the file is in.
TEST(Subconv, MarkupOfEveryFormIsRemoved) {
  for (const TextCase& c : kMarkup) {
    SCOPED_TRACE(c.what);
    // No rates: the frames 10 and 20 pass through unchanged, and the text is all that can differ.
    ConvertOptions options{{0, 0}, FindCodePage("iso-8859-1"), FindCodePage("windows-1252"), {0, 0}};
    std::string output, report;
    const ConvertStatus status = ConvertSubtitles(std::string("{10}{20}") + c.text + "\n", options, output, report);
    // A cue that was nothing but markup leaves no line at all, not an empty cue.
    EXPECT_EQ(c.written ? std::string("{10}{20}") + c.written + "\n" : std::string(), output) << report;
    // As it is the file's single cue, losing it leaves nothing to write, and the conversion fails
    // instead of ending with losses.
    EXPECT_EQ(c.written ? kConverted : kConvertFailed, status) << report;
    if (!c.written) {
      EXPECT_NE(std::string::npos, report.find("cue left without text")) << report;
      // Position 0: the reason for the failure must open the report, ahead of the lines on the
      // tags that were removed.
      EXPECT_EQ(0u, report.find("no cue: 1 cue dropped; nothing written\n")) << report;
    }
  }
}

// WebVTT's character references stand for characters; in other formats
// "&amp;" is text like any other.
TEST(Subconv, WebvttCharacterReferencesAreRead) {
  // One cue text read twice, first under a WebVTT header and then without it. With the header,
  // names and numbers in decimal or hex become characters, &nbsp; becomes the byte A0 and &lrm;
  // leaves nothing. An unknown name, a name without its semicolon, number 0 and the surrogate D800
  // stay as typed in both.
  const struct {
    const char* header;
    const char* written;
  } cases[] = {
      {"WEBVTT\n\n", "{26}{51}Tom & Jerry <3 \xE9t\xE9 \xA0x &bogus; &amp &#0; &#xD800;\n"},
      {"", "{26}{51}Tom &amp; Jerry &lt;3 &#233;t&#xE9; &nbsp;x&lrm; &bogus; &amp &#0; &#xD800;\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    ConvertOptions options{Rate("25"), FindCodePage("iso-8859-1"), FindCodePage("windows-1252"), {0, 0}};
    std::string output, report;
    // A reference left as typed is not a loss, so both runs end in kConverted.
    EXPECT_EQ(kConverted,
              ConvertSubtitles(std::string(c.header) +
                                   "00:00:01.000 --> 00:00:02.000\n"
                                   "Tom &amp; Jerry &lt;3 &#233;t&#xE9; &nbsp;x&lrm; &bogus; &amp &#0; &#xD800;\n",
                               options, output, report))
        << report;
    EXPECT_EQ(c.written, output) << report;
  }
}

struct TimingCase {
  const char* what;
  // Null leaves the rate unset, as does a null input_fps. The rows without either check the frame
  // rules alone, with no re-timing mixed in.
  const char* fps;
  const char* input_fps;
  std::string input;
  std::string output;
  // Just the line on the rule under test, so that the wording of the rest of the report can change
  // without touching these rows.
  const char* reported;  // a part of the report
  ConvertStatus status;
};

// The overlay shows frames 1 to 2147483647, and each cue needs an end after its start. At 25 fps,
// 2.000 s and 2.010 s both give frame 51, so the end moves to 52. The end 99999999999 does not fit
// in 32 bits and must be cut to the last frame, not wrapped. A cue that starts on the last frame
// has no later one to end on and is dropped. Moving a start or an end is no loss; dropping a cue
// is.
const TimingCase kTimings[] = {
    {"a title card at frame 0 starts on frame 1", nullptr, nullptr, "{0}{180}Title\n", "{1}{180}Title\n",
     "line 1: starts on frame 1, the overlay's first (was 0)", kConverted},
    {"a cue that ends by frame 1 is dropped", nullptr, nullptr, "{-10}{1}Gone\n{5}{9}Kept\n", "{5}{9}Kept\n",
     "line 1: cue from frame -10 to 1 dropped", kConvertedWithLosses},
    {"a cue shorter than a frame gets one", "25", nullptr, "1\n00:00:02,000 --> 00:00:02,010\nShort\n",
     "{51}{52}Short\n", "line 2: ends on frame 52, to show on one frame at least (was 51)", kConverted},
    {"an end before the start", nullptr, nullptr, "{50}{40}Back\n", "{50}{51}Back\n", "(was 40)", kConverted},
    {"an end beyond the overlay's last frame", nullptr, nullptr, "{10}{99999999999}Long\n", "{10}{2147483647}Long\n",
     "ends on frame 2147483647, the overlay's last", kConverted},
    {"a start on the overlay's last frame has no frame to show on", nullptr, nullptr, "{2147483647}{2147483648}Late\n",
     "", "starts on or beyond frame 2147483647", kConvertFailed},
    {"--input-fps gives the rate to re-time from", "50", "25", "{26}{51}One second in\n", "{51}{101}One second in\n",
     "frames re-timed from 25 to 50 fps", kConverted},
    {"a frame-rate line comes before --input-fps", "50", "30", "{1}{1}25\n{26}{51}In\n", "{51}{101}In\n",
     "--input-fps 30: the file says 25 fps; 25 taken", kConverted},
    {"--input-fps means nothing to times", "25", "30", "00:00:01,000 --> 00:00:02,000\nHi\n", "{26}{51}Hi\n",
     "--input-fps 30: a SubRip file has times, not frames", kConverted},
    {"a TMPlayer cue ends where the next starts", "25", nullptr, "00:00:01:One\n00:00:02:Two\n",
     "{26}{51}One\n{51}{126}Two\n", "format: TMPlayer", kConverted},
};

TEST(Subconv, TimingRulesKeepEveryCueOnFramesTheOverlayHas) {
  for (const TimingCase& c : kTimings) {
    SCOPED_TRACE(c.what);
    ConvertOptions options{{0, 0}, FindCodePage("iso-8859-1"), FindCodePage("windows-1252"), {0, 0}};
    // The two rates are set apart from each other, since a row may give either, both or none. A
    // rate stated by the file itself wins over input_fps.
    if (c.fps) options.fps = Rate(c.fps);
    if (c.input_fps) options.input_fps = Rate(c.input_fps);
    std::string output, report;
    EXPECT_EQ(c.status, ConvertSubtitles(c.input, options, output, report)) << report;
    EXPECT_EQ(c.output, output);
    EXPECT_NE(std::string::npos, report.find(c.reported)) << report;
  }
}

// One input that sets off six of the counters. Three tags go, <i>, </i> and {y:i}; the euro sign
// has a readable form and the Chinese character none; "stray" is no cue line. The cue of frame 5
// moves ahead of the one of frame 10 and, as it would run to frame 30, is ended at 10.
TEST(Subconv, TheSummaryCountsEachKindOfChange) {
  ConvertOptions options{{0, 0}, FindCodePage("iso-8859-1"), FindCodePage("windows-1252"), {0, 0}};
  std::string output, report;
  EXPECT_EQ(kConvertedWithLosses, ConvertSubtitles("{10}{20}<i>a</i> \xE2\x82\xAC \xE4\xB8\xAD\n{5}{30}{y:i}b\nstray\n",
                                                   options, output, report));
  // The totals in the order the report gives them. Kinds that did not occur have no line, so the
  // list would not match if a count of 0 were printed.
  const char* const summary =
      "tags removed: 3\nlines passed over: 1\ncharacters written in a readable form: 1\ncharacters written as ?: 1\n"
      "cues moved ahead of cues above them: 1\ncues ended where the next starts: 1\n";
  // Guards the subtraction below: the sizes are unsigned, and a report shorter than the summary
  // would make the start wrap to a huge number.
  ASSERT_GE(report.size(), strlen(summary));
  EXPECT_EQ(summary, report.substr(report.size() - strlen(summary))) << report;
}

// --- Faults found with hostile input ---------------------------------------------

// One line of 40 characters, repeated: a cue far longer than one read of the overlay.
std::string InjectionFile() {
  std::string file = "1\n00:00:01,000 --> 00:00:02,000\n";
  // Joined with blanks, the 102 lines make 4080 bytes. With the cue's "{26}{51}", 8 bytes, and the
  // seven x's after them, 4095 bytes stand before "{5}{9}INJECTED". A reader that takes up to 4095
  // bytes at a time would find it at the very start of its second piece and could take it for a
  // cue.
  for (int i = 0; i < 102; ++i) file += "abcdefghi abcdefghi abcdefghi abcdefghi\n";
  return file + "xxxxxxx{5}{9}INJECTED\n";
}

struct FaultCase {
  const char* what;
  std::string input;
  // The exit status of the command, not a ConvertStatus: these cases go through files so that OUT
  // can be loaded afterwards.
  int status;
  const char* reported;  // a part of the messages
  // 0 means that nothing may be written; the loop then skips the loading.
  size_t cues;           // as the overlay reads OUT
};

// Writes each input to a file, converts it, and loads the result with the overlay's own reader, so
// that the count is what a viewer would see and not what the converter believes it wrote.
TEST(Subconv, HostileInputGivesNoCueTheFileNeverHad) {
  // Minutes or seconds of 60 and more are refused, not carried over: the cue at 60 s is lost,
  // while the next one in that file is kept. The runs of "<" and "{y:" open markup that never
  // closes. A search for the end begun anew at each of 200000 starts would take some 20 billion
  // steps, so these rows also need the removal to stay quick on long lines.
  const FaultCase cases[] = {
      {"a cue joined past one read of the overlay", InjectionFile(), 1, "line 2: text cut after", 1},
      {"minutes above 59", "1\n00:99:00,000 --> 00:99:01,000\nHi\n", 2,
       "line 2: minutes or seconds above 59: not a timing line", 0},
      {"seconds above 59", "1\n00:00:60,000 --> 00:00:61,000\nHi\n\n2\n00:00:05,000 --> 00:00:06,000\nKept\n", 1,
       "line 2: minutes or seconds above 59", 1},
      {"99:99:99,999", "99:99:99,999 --> 99:99:99,999\nHi\n", 2, "line 1: minutes or seconds above 59", 0},
      {"tag starts without an end", "1\n00:00:01,000 --> 00:00:02,000\n" + std::string(200000, '<') + "\n", 1,
       "text cut after", 1},
      {"control-code starts without an end",
       "{10}{20}" +
           [] {
             // Builds 420000 bytes in place, by a function called where it is written, because
             // std::string can repeat one character but not three.
             std::string s;
             for (int i = 0; i < 140000; ++i) s += "{y:";
             return s;
           }() +
           "\n",
       1, "text cut after", 1},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedTempDir dir;
    // The name is the same for all rows, the frame-based one included: the content tells the
    // format.
    const std::string in = dir.Write("in.srt", c.input);
    const std::string out = dir.File("out.bis");
    const char* argv[] = {"--fps", "25", in.c_str(), out.c_str()};
    std::string standard_output, messages;
    EXPECT_EQ(c.status, RunSubconv(4, argv, standard_output, messages));
    // Prints just the beginning on a failure, as the messages may quote very long input.
    EXPECT_NE(std::string::npos, messages.find(c.reported)) << messages.substr(0, 2000);
    // A file of no cue is no conversion: nothing is written.
    if (c.cues == 0) {
      EXPECT_EQ("", ReadFileBytes(out));
      // There is no file to load here, so the checks on the cue table are passed over.
      continue;
    }
    CueTable* table = LoadCueFile(out.c_str());
    // Stops the test if OUT can't be loaded, since the lines below read through the pointer.
    ASSERT_NE(nullptr, table);
    EXPECT_EQ(c.cues, table->count);
    // The entries are numbered from 1 up to and including count. The marker may not show in any of
    // them, be it as a cue of its own or as the tail of the long one, which has to be cut before
    // it.
    for (uint32_t i = 1; i <= table->count; ++i) EXPECT_EQ(nullptr, strstr(table->entries[i].text, "INJECTED"));
    // The caller owns what LoadCueFile returned, so the table is freed in each round of the loop.
    FreeCueTable(table);
  }
}

}  // namespace

namespace {

// docs/translating.md's first command on an 8-bit Polish SubRip file, which
// names no code page: it is detected, and the text comes out as it went in.
TEST(Subconv, AnEightBitPolishFileNeedsNoInputCodePage) {
  ScopedTempDir dir;
  // The fixtures come from the source tree, so the test does not depend on the directory it is run
  // from. Just the output goes to the temporary folder.
  const std::string fixtures = std::string(ZAMO_SOURCE_DIR) + "/tests/tools/subconv/";
  const std::string in = fixtures + "polish-windows-1250.srt";
  const std::string out = dir.File("intro.bis");
  // Names a page for the output alone. The input's page is left to detection, which is the point
  // of the test: reading it as windows-1252 would turn the Polish letters into others.
  const char* const argv[] = {"--fps", "25", "--codepage", "windows-1250", in.c_str(), out.c_str()};
  std::string standard_output, messages;
  EXPECT_EQ(0, RunSubconv(6, argv, standard_output, messages)) << messages;
  // The word "detected" shows that the page was found from the bytes and not taken from the output
  // option, which names the same one.
  EXPECT_NE(std::string::npos, messages.find("text is not UTF-8; read as windows-1250 (detected)\n")) << messages;
  // Compared with a stored result, so the timing and the line joining are checked along with the
  // letters.
  EXPECT_EQ(ReadFileBytes(fixtures + "polish-windows-1250.bis"), ReadFileBytes(out));
}

}  // namespace
