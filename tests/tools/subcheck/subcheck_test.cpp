// subcheck against small subtitle files: one finding each, the schedule and
// the source lines it reports, its errors and exit statuses, its PNGs
// against the overlay's own frames, and its JSON read back.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "overlay/src/lifecycle.h"
#include "overlay/src/overlay_state.h"
#include "overlay/src/video_library.h"
#include "stb_image.h"
#include "tests/support/json_reader.h"
#include "tests/support/other_script_dialogue.h"
#include "tests/support/test_movies.h"
#include "tests/support/test_support.h"
#include "tools/common/cli/exit_status.h"
#include "tools/common/io/file_io.h"
#include "tools/subcheck/subcheck_internal.h"
#include "tools/subconv/subconv.h"

using namespace zamo;
using namespace zamo::overlay;
using namespace zamo::subcheck;

namespace {

namespace fs = std::filesystem;

// Holds what one run gives back: the exit status, the report in `out` and the error lines in
// `err`. Keeping the two texts apart lets a test check that findings go to the report while `err`
// stays empty.
struct RunResult {
  ExitStatus status;
  std::string out;
  std::string err;
};

// Runs the tool in this process instead of starting a program, so a test can hand it its own file
// operations. `args` is all that follows the program's name; no font is added, so a test names one
// with --font or means to exercise the default. Relative names resolve in the current directory,
// which is why the tests make a ScopedTempDir before calling this.
RunResult RunTool(std::vector<std::string> args, const FileIo& io = PlatformFileIo()) {
  std::vector<const char*> argv = {"subcheck"};
  // The pointers borrow the strings' own storage. `args` is a copy that isn't changed again, so
  // they stay good until the call below returns.
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  RunResult result;
  result.status = RunSubcheck(static_cast<int>(argv.size()), argv.data(), &result.out, &result.err, io);
  return result;
}

// Gives the lines that hold `part` anywhere, in report order, or an empty vector. A short part can
// match more than one sort of line: "cue " finds the cue lines and also the warnings that mention
// a cue, so callers index from the front and check the size with ASSERT_GE.
std::vector<std::string> LinesContaining(const std::string& text, const std::string& part) {
  std::vector<std::string> found;
  for (const std::string& line : Lines(text))
    if (line.find(part) != std::string::npos) found.push_back(line);
  return found;
}

// A text shorter than the prefix compares unequal instead of reading past its end, since compare()
// clamps the count. An empty prefix matches every text.
bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// Each file shows one finding, named by the start of its warning line
// (file, source line, the cue and what the overlay does); the clean one
// shows none. `cue_line` is the start of one line of the report.
struct FindingCase {
  // Also the file's name once ".bis" is added, so the expected warnings repeat it; renaming a case
  // means changing its warning text too.
  const char* name;
  // A std::string rather than a C string because some cases hold NUL bytes, which need an explicit
  // length to be kept.
  std::string bytes;
  // Options put between the font and the file name, such as a frame rate without which the timing
  // checks don't run.
  std::vector<std::string> extra_args;
  // Matched against every line of the report, so a file without cues can give the start of the
  // header line here, as "utf16.bis: 0 cues" does.
  const char* cue_line;
  const char* warning;  // null: no warning
};

// Joins the words with single spaces and leaves none at the end, so the length is times * (word
// length + 1) - 1. Ten times "quick" is 10 * 6 - 1 = 59 characters, the count that the
// reading-speed warning of the "fast" case prints.
std::string Repeat(const std::string& word, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += (i ? " " : "") + word;
  return text;
}

// A cue's end frame is exclusive: {40}{80} is reported as frames 40 to 79. Times count from frame
// 1 at zero, so at 25 fps frame 10 is at 9 / 25 = 0.36 seconds, and a cue's second time is when
// its last frame ends. The literals are split in odd places because a hex escape swallows the hex
// digits after it and \0 swallows octal digits: "\xE8" "erta" written as one piece would be
// another character.
const std::vector<FindingCase>& FindingCases() {
  static const std::vector<FindingCase> cases = {
      {"clean",
       "{10}{40}Where are you going?\n{40}{80}Home.\n",
       {},
       "cue 2 (line 2): frames 40 to 79: \"Home.\"",
       nullptr},
      {"hidden",
       "{10}{50}First\n{30}{60}Second\n",
       {},
       "cue 2 (line 2): never shown: \"Second\"",
       "hidden.bis:2: warning: cue 2 is never shown: on its start frame 30 cue 1 (line 1) is showing, until frame 49;"},
      {"samestart",
       "{10}{50}First\n\n{10}{40}Second\n",
       {},
       "cue 2 (line 3): never shown: \"Second\"",
       "samestart.bis:3: warning: cue 2 is never shown: cue 1 (line 1) starts on the same frame 10,"},
      {"toolong",
       "{10}{50}" + Repeat("word", 70) + "\n",
       {},
       "cue 1 (line 1): frames 10 to 49:",
       "toolong.bis:1: warning: cue 1 needs more than three lines: \"word word"},
      {"toowide",
       "{10}{50}" + std::string(80, 'W') + "\n",
       {},
       "cue 1 (line 1): frames 10 to 49:",
       "toowide.bis:1: warning: cue 1: its wrapped line 1, \"WWW"},
      {"utf8",
       "{10}{50}Caf\xC3\xA9\n",
       {},
       "cue 1 (line 1): frames 10 to 49: \"Caf\xC3\x83\xC2\xA9\"",
       "utf8.bis:1: warning: cue 1 is saved as UTF-8: \"\xC3\xA9\" (bytes C3 A9) shows as the 2 characters "
       "\"\xC3\x83\xC2\xA9\"; convert it into a new file, to put in place of this one, with: subconv --codepage "
       "iso-8859-1 utf8.bis utf8.iso-8859-1.bis"},
      {"bom",
       "\xEF\xBB\xBF{10}{50}Lost\n{60}{70}Kept\n",
       {},
       "cue 1 (line 2): frames 60 to 69: \"Kept\"",
       "bom.bis:1: warning: the file begins with a UTF-8 byte-order mark"},
      {"utf16",
       std::string("\xFF\xFE{\0"
                   "1\0}\0{\0"
                   "5\0}\0H\0i\0\n\0",
                   20),
       {},
       "utf16.bis: 0 cues",
       "utf16.bis:1: warning: the file is saved as UTF-16"},
      {"spaced",
       "{10}{50}Kept\n  {60}{70}Lost\n",
       {},
       "cue 1 (line 1): frames 10 to 49: \"Kept\"",
       "spaced.bis:2: warning: this line begins with a space before its \"{\", so the overlay passes over it"},
      {"bar",
       "{10}{50}One|two\n",
       {},
       "cue 1 (line 1): frames 10 to 49: \"One|two\"",
       "bar.bis:1: warning: cue 1: \"|\" is drawn as a character, not as a line break"},
      {"tag",
       "{10}{50}{Y:b}Bold\n",
       {},
       "cue 1 (line 1): frames 10 to 49: \"{Y:b}Bold\"",
       "tag.bis:1: warning: cue 1: the tag \"{Y:b}\" is drawn as text"},
      {"framerate",
       "{1}{1}23.976\n{10}{50}Hello\n",
       {},
       "cue 1 (line 1): frame 1 (0:00:00.000): \"23.976\"",
       "framerate.bis:1: warning: cue 1 is the frame-rate line of another player's format: the overlay draws "
       "\"23.976\" as a subtitle on frame 1"},
      {"fractionrate",
       "{1}{1}24000/1001\n{10}{50}Hello\n",
       {},
       "cue 1 (line 1): frame 1 (0:00:00.000): \"24000/1001\"",
       "fractionrate.bis:1: warning: cue 1 is the frame-rate line of another player's format"},
      // A decimal comma, as subconv reads it.
      {"commarate",
       "{1}{1}29,97\n{10}{50}Hello\n",
       {},
       "cue 1 (line 1): frame 1 (0:00:00.000): \"29,97\"",
       "commarate.bis:1: warning: cue 1 is the frame-rate line of another player's format"},
      {"endbyte",
       "{10}{50}Kept\n\x1A{60}{70}Lost\n",
       {},
       "cue 1 (line 1): frames 10 to 49: \"Kept\"",
       "endbyte.bis:2: warning: a byte 0x1A stands on this line, and it ends the file on Windows"},
      {"quotes",
       "{10}{50}\x93Hi\x85\n",
       {},
       "cue 1 (line 1): frames 10 to 49: \"\\x93Hi\\x85\"",
       "quotes.bis:1: warning: cue 1 holds the windows-1252 characters 0x93 \xE2\x80\x9C (punctuation, write \"), "
       "0x85 \xE2\x80\xA6 (punctuation, write ...), which ISO 8859-1 doesn't have"},
      {"letter",
       "{10}{50}C\x9Cur\n",
       {},
       "cue 1 (line 1): frames 10 to 49: \"C\\x9Cur\"",
       "letter.bis:1: warning: cue 1 holds the windows-1252 characters 0x9C \xC5\x93 (letter, write oe), which "
       "ISO 8859-1 doesn't have: the font draws its missing-glyph box for each; write the plain characters "
       "instead, make a font that shows them with subfont --codepage windows-1252 and check with subcheck "
       "--codepage windows-1252, or let subconv write them for you: convert it into a new file, to put in place of "
       "this one, with: subconv --input-codepage windows-1252 --codepage iso-8859-1 letter.bis "
       "letter.iso-8859-1.bis"},
      {"nulbyte",
       std::string("{10}{50}Cut\0short\n{60}{70}Next\n", 30),
       {},
       "cue 1 (line 1): frames 10 to 49: \"Cut\"",
       "nulbyte.bis:1: warning: cue 1: a NUL byte stands in this line, and the overlay's text ends there: \"short\" is "
       "not shown"},
      {"subrip",
       "1\n00:00:01,000 --> 00:00:02,500\nWhere are you going?\n\n",
       {},
       "subrip.bis: 0 cues",
       "subrip.bis: warning: the file holds no cue line: it is a SubRip file, which the overlay can't read; convert "
       "it with subconv --fps-of MOVIE --codepage iso-8859-1 subrip.bis OUT (MOVIE the movie it belongs to, OUT "
       "that movie's name with its last letter made \"s\", as intro.bis for intro.bik)"},
      {"ass",
       "[Script Info]\nScriptType: v4.00+\n\n[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, "
       "MarginV, Effect, Text\nDialogue: 0,0:00:01.00,0:00:02.50,Default,,0,0,0,,Hello\n",
       {},
       "ass.bis: 0 cues",
       "ass.bis: warning: the file holds no cue line: it is a"},
      {"slovak",
       "{10}{50}Do \xE8"
       "erta, \xBEudia s\xFA tu a \xE8"
       "akaj\xFA na \xEF"
       "al\x9A\xED vlak.\n",
       {},
       "cue 1 (line 1): frames 10 to 49: \"Do \xC3\xA8"
       "erta,",
       "slovak.bis: warning: the text looks saved in windows-1250, not in iso-8859-1: line 1 shows as \"Do "
       "\xC3\xA8"
       "erta, \xC2\xBEudia s\xC3\xBA tu a \xC3\xA8"
       "akaj\xC3\xBA na \xC3\xAF"
       "al\\x9A\xC3\xAD ...\" and was probably "
       "meant as \"Do \xC4\x8D"
       "erta, \xC4\xBE"
       "udia s\xC3\xBA tu a \xC4\x8D"
       "akaj\xC3\xBA na \xC4\x8F"
       "al\xC5\xA1\xC3\xAD ...\"; "
       "make the font with subfont --codepage windows-1250 and check with subcheck --codepage windows-1250"},
      {"cyrillic",
       "{10}{50}\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\n",
       {},
       "cue 1 (line 1): frames 10 to 49:",
       "cyrillic.bis:1: warning: cue 1 is saved as UTF-8: \"\xD0\x9F\" (bytes D0 9F) shows as the 2 characters "
       "\"\xC3\x90\\x9F\", and 5 more like it; its characters are those of windows-1251 (Cyrillic): make the font "
       "with subfont --codepage windows-1251, put it in place of subfont.ttf, and convert it into a new file, to put "
       "in place of this one, with: subconv --codepage windows-1251 cyrillic.bis cyrillic.windows-1251.bis"},
      {"cjk",
       "{10}{50}\xE6\x97\xA5\xE6\x9C\xAC\n",
       {},
       "cue 1 (line 1): frames 10 to 49:",
       "cjk.bis:1: warning: cue 1 is saved as UTF-8: \"\xE6\x97\xA5\" (bytes E6 97 A5) shows as the 3 characters "
       "\"\xC3\xA6\\x97\xC2\xA5\", and 1 more like it; no code page the overlay can use holds all its characters"},
      {"fast",
       "{10}{30}" + Repeat("quick", 10) + "\n",
       {"--fps", "25"},
       "cue 1 (line 1): frames 10 to 29 (0:00:00.360 to 0:00:01.160):",
       "fast.bis:1: warning: cue 1 shows 59 characters for 0.80 seconds (20 frames at 25 fps): 73.8 characters a "
       "second, more than 25 can read"},
      {"short",
       "{10}{20}Hi\n",
       {"--fps", "25"},
       "cue 1 (line 1): frames 10 to 19 (0:00:00.360 to 0:00:00.760): \"Hi\"",
       "short.bis:1: warning: cue 1 is drawn for 0.40 seconds (10 frames at 25 fps), less than 0.7:"},
      {"fpsfraction",
       "{10}{20}Hi\n",
       {"--fps", "24000/1001"},
       "cue 1 (line 1): frames 10 to 19 (0:00:00.375 to 0:00:00.792): \"Hi\"",
       "fpsfraction.bis:1: warning: cue 1 is drawn for 0.42 seconds (10 frames at 23.976 fps), less than 0.7:"},
      {"long",
       "{10}{300}Hello\n",
       {"--fps=25", "--max-duration=10"},
       "cue 1 (line 1): frames 10 to 299 (0:00:00.360 to 0:00:11.960): \"Hello\"",
       "long.bis:1: warning: cue 1 is drawn for 11.6 seconds (290 frames at 25 fps), more than 10;"},
      {"milliseconds",
       "{1000}{60000}Hello\n",
       {},
       "cue 1 (line 1): frames 1000 to 59999: \"Hello\"",
       "milliseconds.bis:1: warning: cue 1 is drawn for 59000 frames, over 20 minutes even at 30 frames a second: "
       "the file looks timed in milliseconds, not frames"},
      {"glyph",
       "{10}{50}Tab\there\n",
       {},
       "cue 1 (line 1): frames 10 to 49: \"Tab\\x09here\"",
       "glyph.bis:1: warning: cue 1: the font has no glyph for \"\\x09\" (byte 0x09)"},
      {"framezero",
       "{0}{50}Never\n{10}{20}Shown\n",
       {},
       "cue 1 (line 1): never shown: \"Never\"",
       "framezero.bis:1: warning: cue 1 is never shown: it starts on frame 0,"},
      {"negativestart",
       "{-5}{50}Never\n",
       {},
       "cue 1 (line 1): never shown: \"Never\"",
       "negativestart.bis:1: warning: cue 1 is never shown: it starts on frame -5,"},
      {"oneframe",
       "{100}{90}Blink\n",
       {},
       "cue 1 (line 1): frame 100: \"Blink\"",
       "oneframe.bis:1: warning: cue 1 ends on frame 90, not after its start frame 100, so it is drawn on frame "
       "100 only"},
      {"negativeend",
       "{100}{-1}Forever\n",
       {},
       "cue 1 (line 1): frames 100 on, to the movie's end: \"Forever\"",
       "negativeend.bis:1: warning: cue 1 has the end frame -1, which the overlay reads as a frame beyond every "
       "movie's end"},
      {"empty",
       "{10}{20}Hello\n{30}{40}   \n",
       {},
       "cue 2 (line 2): frames 30 to 39: no text",
       "empty.bis:2: warning: cue 2 has no text: it draws nothing, yet while it lasts, frames 30 to 39, no other"},
      {"nocue",
       "",
       {},
       "nocue.bis: 0 cues at 480 rows",
       "nocue.bis: warning: the file holds no cue, so the movie plays "
       "without subtitles"},
      {"blanklines", "\n\n\n", {}, "blanklines.bis: 0 cues", "blanklines.bis: warning: the file holds no cue,"},
      {"tinytext",
       "{10}{50}Hello\n",
       {"--height", "200", "--pitch", "1280"},
       "cue 1 (line 1): frames 10 to 49: \"Hello\"",
       "tinytext.bis: warning: at 200 rows the text is 4 pixels tall: too small to read;"},
      {"smalltext",
       "{10}{50}Hello\n",
       {"--height", "240", "--pitch", "1280"},
       "cue 1 (line 1): frames 10 to 49: \"Hello\"",
       "smalltext.bis: warning: at 240 rows the text is 5 pixels tall: too small to read;"},
      {"readabletext",
       "{10}{50}Hello\n",
       {"--height", "400", "--pitch", "2560"},
       "cue 1 (line 1): frames 10 to 49:",
       nullptr},
      {"nowidth",
       "{10}{50}Hello\n",
       {"--height", "500", "--pitch", "2560"},
       "cue 1 (line 1): frames 10 to 49: no line drawn",
       "nowidth.bis: warning: at 500 rows the overlay has no display width"},
      {"deep",
       "{10}{50}Hello\n",
       {"--pitch", "1920"},
       "cue 1 (line 1): frames 10 to 49: \"Hello\"",
       "deep.bis: warning: at 24 bits per pixel (pitch 1920) the overlay draws no text"},
      {"arabic",
       "{10}{50}\xE3\xD1\xCD\xC8\xC7 \xED\xC7 \xD5\xCF\xED\xDE\xED\xA1 \xDF\xED\xDD \xCD\xC7\xE1\xDF\n",
       {},
       "cue 1 (line 1): frames 10 to 49:",
       "arabic.bis: warning: the text is Arabic, which the overlay can't draw: it draws one byte a glyph, left to "
       "right, without joining letters; no code page it can show holds Arabic; only text in Latin, Greek or "
       "Cyrillic letters can be shown"},
      // The committed font draws each byte as ISO 8859-1, so only ASCII and
      // the undefined byte read alike in windows-1250.
      {"codepage",
       "{10}{50}Zazolc gesla jan \x81\n",
       {"--codepage", "windows-1250"},
       "cue 1 (line 1): frames 10 to 49: \"Zazolc gesla jan \\x81\"",
       "codepage.bis:1: warning: cue 1 holds 0x81, which windows-1250 doesn't define"},
      // Russian windows-1251 text checked as such, with a font that draws it
      // as ISO 8859-1.
      {"other character",
       "{10}{50}\xC3\xEE\xE2\xEE\xF0\xE8\xF8\xFC, \xF2\xFB \xE2\xE8\xE4\xE5\xEB \xE5\xE3\xEE?\n",
       {"--codepage", "windows-1251"},
       "cue 1 (line 1): frames 10 to 49: \"\xD0\x93\xD0\xBE\xD0\xB2\xD0\xBE\xD1\x80\xD0\xB8\xD1\x88\xD1\x8C, ",
       "other character.bis:1: warning: cue 1: the font draws \xC3\x83 where the text means \xD0\x93, \xC3\xAE where "
       "it "
       "means \xD0\xBE, \xC3\xA2 where it means \xD0\xB2, and 10 more like it; make the font with subfont --codepage "
       "windows-1251 and put it in place of subfont.ttf"},
  };
  return cases;
}

// Every case must give its one warning and no other, so a new check that also fires on one of
// these small files shows up here as a second warning. The ASSERT leaves the whole test, so cases
// after a failing count aren't run.
TEST(Subcheck, EachSmallFileShowsItsOneFinding) {
  for (const FindingCase& c : FindingCases()) {
    SCOPED_TRACE(c.name);
    // A new directory for each case, so that the file a case writes is the one subtitle file
    // there.
    ScopedTempDir dir(true);
    std::string file = std::string(c.name) + ".bis";
    dir.Write(file, c.bytes);
    // The font is named outright because the default one is looked for in the current directory,
    // where this test puts no font.
    std::vector<std::string> args = {"--font", CommittedFontPath()};
    args.insert(args.end(), c.extra_args.begin(), c.extra_args.end());
    args.push_back(file);
    RunResult result = RunTool(args);

    // A finding isn't an error: even with status kExitFindings the error text must be empty.
    EXPECT_EQ("", result.err);
    std::vector<std::string> lines = Lines(result.out);
    // Compares starts only, so a case can leave out the rest of a long cue line, such as the
    // seventy words of "toolong".
    auto cue_line = [&](const std::string& line) { return StartsWith(line, c.cue_line); };
    EXPECT_NE(std::find_if(lines.begin(), lines.end(), cue_line), lines.end()) << result.out;
    // This text stands both in warnings about a line ("x.bis:2: warning: ") and in those about the
    // whole file ("x.bis: warning: "), so both kinds are counted.
    std::vector<std::string> warnings = LinesContaining(result.out, ": warning: ");
    if (!c.warning) {
      EXPECT_EQ(kExitClean, result.status);
      EXPECT_TRUE(warnings.empty()) << result.out;
      EXPECT_EQ(file + ": no warnings", lines.back());
      // Skips the checks for a finding, which would read `warnings[0]` and the null `c.warning`.
      continue;
    }
    EXPECT_EQ(kExitFindings, result.status);
    // Must come before the index below, and stops the test when a file gives no warning or more
    // than one.
    ASSERT_EQ(1u, warnings.size()) << result.out;
    EXPECT_TRUE(StartsWith(warnings[0], c.warning)) << warnings[0];
    // The closing line uses the singular "1 warning" and goes on with the kinds in brackets.
    EXPECT_TRUE(StartsWith(lines.back(), file + ": 1 warning (")) << lines.back();
  }
}

// Dialogue in each script the overlay can't draw, in its page and in UTF-8,
// is named for its script, whatever else the file shows.
TEST(Subcheck, TextInAScriptTheOverlayCantDrawIsNamed) {
  // For each script the same dialogue is checked twice, once in its code page's bytes and once in
  // UTF-8. The two reach the finding by different bytes, yet must name the same script.
  for (const OtherScriptDialogue& d : kOtherScriptDialogue) {
    for (const std::string& subrip : {std::string(d.bytes), std::string(d.utf8)}) {
      SCOPED_TRACE(std::string(d.page) + (subrip == d.utf8 ? " as UTF-8" : ""));
      // The SubRip cues' text lines as frame-based cues.
      std::string bis;
      // Walks the text line by line, `end` standing on each newline. It relies on the text ending
      // in a newline: then find() always succeeds, and begin moves to size() after the last line
      // and stops the loop.
      for (size_t begin = 0, end; begin < subrip.size(); begin = end + 1) {
        end = subrip.find('\n', begin);
        const std::string line = subrip.substr(begin, end - begin);
        // A line that is empty or begins with an ASCII digit is a separator, a cue number or a
        // time line, so the rest is dialogue; a dialogue line must not begin with such a digit or
        // it would be left out. All cues get the frames 10 to 50, so those after the first collide
        // with it and add warnings of their own, which is why the checks below search for one text
        // instead of counting.
        if (!line.empty() && (line[0] < '0' || line[0] > '9')) bis += "{10}{50}" + line + "\n";
      }
      ScopedTempDir dir(true);
      dir.Write("dialogue.bis", bis);
      const RunResult result = RunTool({"--font", CommittedFontPath(), "dialogue.bis"});
      EXPECT_EQ(kExitFindings, result.status);
      EXPECT_NE(std::string::npos, result.out.find(std::string("dialogue.bis: warning: the text is ") + d.script +
                                                   ", which the overlay can't draw: "))
          << result.out;
      // Text in one of these scripts must not also be given the advice to try another code page,
      // which couldn't make the overlay draw it.
      EXPECT_EQ(std::string::npos, result.out.find("looks saved in")) << result.out;
    }
  }
}

// The overlay's schedule as the report gives it: a cue starting on the frame
// the one before ends replaces it, a cue lasting two billion frames ends
// where it says, and one after it still shows.
TEST(Subcheck, ReportsTheFramesTheScheduleDrawsEachCueOn) {
  ScopedTempDir dir(true);
  // The frames probe the borders: cue 2 starts on the very frame cue 1 ends, cue 3 lasts one
  // frame, and cues 5 and 6 reach 2147483647, the largest signed 32-bit number.
  dir.Write("sequence.bis",
            "{100}{150}One\n"
            "{150}{200}Two\n"
            "{300}{301}Three\n"
            "{400}{2000000000}Long\n"
            "{2000000000}{2147483647}Late\n"
            "{2147483647}{5}Last\n");
  RunResult result = RunTool({"--font", CommittedFontPath(), "sequence.bis"});
  EXPECT_EQ(kExitFindings, result.status) << result.out;  // the last cue ends before it starts
  std::vector<std::string> cues = LinesContaining(result.out, "cue ");
  // At least six and not exactly six: the warning about the last cue holds "cue " too, and comes
  // after the six cue lines.
  ASSERT_GE(cues.size(), 6u) << result.out;
  EXPECT_EQ("cue 1 (line 1): frames 100 to 149: \"One\"", cues[0]);
  EXPECT_EQ("cue 2 (line 2): frames 150 to 199: \"Two\"", cues[1]);
  EXPECT_EQ("cue 3 (line 3): frame 300: \"Three\"", cues[2]);
  // The end frame 2000000000 is exclusive, so the last frame drawn is one less, and cue 5 can
  // start on 2000000000 itself.
  EXPECT_EQ("cue 4 (line 4): frames 400 to 1999999999: \"Long\"", cues[3]);
  EXPECT_EQ("cue 5 (line 5): frames 2000000000 to 2147483646: \"Late\"", cues[4]);
  // A cue that ends before it starts is drawn on its start frame alone when a later frame exists,
  // as {100}{90} in the "oneframe" case. Here the start is the largest frame number, no later
  // frame can end it, and so the report says it stays to the movie's end.
  EXPECT_EQ("cue 6 (line 6): frames 2147483647 on, to the movie's end: \"Last\"", cues[5]);
}

// Source lines count the file's newlines; the reader's pieces of a line
// longer than 4095 characters all belong to that line, CR LF is one line
// end, and blank and other lines count too.
TEST(Subcheck, SourceLinesCountTheFilesLinesAsTheReaderReadsThem) {
  ScopedTempDir dir(true);
  // Exactly 8 + 1200 * 5 - 1 = 6007 characters, so the reader takes a first piece of 4095 and the
  // rest as a second. The second piece must neither become a cue nor raise the line number.
  std::string long_line = "{10}{20}" + Repeat("long", 1200);  // about 6000 characters, two pieces
  // The lines are 1 the title, 2 blank, 3 the long cue, 4 "After", 5 the line that is no cue and 6
  // "End". The last one has no newline, so it also shows that an unended line is read and
  // numbered.
  dir.Write("lines.bis", "-- title --\r\n\r\n" + long_line + "\r\n{30}{40}After\r\nnot a cue\n{50}{60}End");
  RunResult result = RunTool({"--font", CommittedFontPath(), "lines.bis"});
  std::vector<std::string> cues = LinesContaining(result.out, "cue ");
  ASSERT_GE(cues.size(), 3u) << result.out;
  EXPECT_TRUE(StartsWith(cues[0], "cue 1 (line 3): frames 10 to 19: \"long long")) << cues[0];
  EXPECT_EQ("cue 2 (line 4): frames 30 to 39: \"After\"", cues[1]);
  EXPECT_EQ("cue 3 (line 6): frames 50 to 59: \"End\"", cues[2]);
  // at() throws when there is no warning, which fails the test instead of reading outside the
  // vector.
  EXPECT_TRUE(StartsWith(LinesContaining(result.out, ": warning: ").at(0),
                         "lines.bis:3: warning: cue 1 needs more than three lines"));
}

// The font path that the overlay builds at load in the current directory.
std::string OverlayFontPath() {
  // Depends on the current directory at the moment of the call, so a test must call this after it
  // has made its ScopedTempDir, or it gets a path that the tool's run won't use.
  FontContext font = {};
  BuildFontPath(font);
  return font.font_path;
}

struct FailureCase {
  const char* name;
  // The whole argument list, font included, since some cases are about the font option itself or
  // about leaving it out.
  std::vector<std::string> args;
  std::string error;  // the start of the one error line
};

TEST(Subcheck, UnreadableFilesAndWrongOptionsEndWithStatusTwo) {
  ScopedTempDir dir(true);
  // A file that gives no warnings, so in the cases about options the failure can come from nothing
  // but the option. It serves as the file that isn't a font too.
  dir.Write("good.bis", "{10}{20}Hello\n");
  const std::string font = CommittedFontPath();
  // Opening the one waits for a writer, reading the other never ends.
  ScopedFifo fifo(dir.File("fifo.bis"));
  // Empty on a platform that has no such device; the case is then left out below.
  const std::string device = EndlessDevice();
  // Options are given both as "--name value" and as "--name=value", and the errors print the two
  // the same way: --max-cps=0 is named as "--max-cps 0". The case without a font works out its
  // expected path here, while the temporary directory is already current.
  std::vector<FailureCase> cases = {
      {"missing file", {"--font", font, "missing.bis"}, "subcheck: missing.bis cannot be read"},
      {"missing font", {"--font", "nofont.ttf", "good.bis"}, "subcheck: nofont.ttf: not found"},
      {"not a font", {"--font", "good.bis", "good.bis"}, "subcheck: good.bis: cannot be opened as a font"},
      {"no default font", {"good.bis"}, "subcheck: " + OverlayFontPath() + ": not found"},
      {"height without pitch", {"--font", font, "--height", "500", "good.bis"}, "subcheck: --height 500:"},
      {"height not a number", {"--font", font, "--height", "tall", "good.bis"}, "subcheck: --height tall:"},
      {"pitch without width", {"--font", font, "--pitch", "2561", "good.bis"}, "subcheck: --pitch 2561:"},
      {"unknown code page", {"--font", font, "--codepage", "klingon", "good.bis"}, "subcheck: --codepage klingon:"},
      {"unknown option", {"--font", font, "--colour", "good.bis"}, "subcheck: unknown option --colour"},
      {"empty font path", {"--font", "", "good.bis"}, "subcheck: --font : the overlay's font path holds 1 to 511"},
      {"empty PNG directory", {"--font", font, "--png", "", "good.bis"}, "subcheck: --png needs a directory"},
      {"frame rate not a number",
       {"--font=" + font, "--fps", "fast", "good.bis"},
       "subcheck: --fps fast: not a number above 0"},
      {"frame rate of zero",
       {"--font", font, "--fps", "0/1001", "good.bis"},
       "subcheck: --fps 0/1001: not a number above 0"},
      {"frame rate above 1000",
       {"--font", font, "--fps", "1000.5", "good.bis"},
       "subcheck: --fps 1000.5: not a number above 0"},
      {"no reading speed", {"--font", font, "--max-cps=0", "good.bis"}, "subcheck: --max-cps 0: not a number above 0"},
      {"shortest above longest",
       {"--font", font, "--min-duration=9", "good.bis"},
       "subcheck: --min-duration 9: more than --max-duration 8"},
      {"no file", {"--font", font}, "subcheck: no subtitle file given"},
      {"two frame rates",
       {"--font", font, "--fps", "25", "--fps-of", "movie.avi", "good.bis"},
       "subcheck: --fps and --fps-of both give the frame rate; give one of them"},
      {"the rate of one movie and another",
       {"--font", font, "--fps-of", "movie.avi", "--movie", "movie.avi", "good.bis"},
       "subcheck: --fps-of and --movie both give the frame rate; give one of them"},
      {"a buffer and a height",
       {"--font", font, "--buffer", "640x480", "--height", "480", "good.bis"},
       "subcheck: --buffer and --height both give the buffer's rows; give one of them"},
      {"a depth and a pitch",
       {"--font", font, "--bits", "16", "--pitch", "1280", "good.bis"},
       "subcheck: --bits and --pitch both give the buffer's depth; give one of them"},
      {"a movie and a height",
       {"--font", font, "--movie", "movie.avi", "--height", "480", "good.bis"},
       "subcheck: --movie and --height both give the buffer"},
      {"a place without a movie",
       {"--font", font, "--at", "0,60", "good.bis"},
       "subcheck: --at 0,60: needs --movie, whose place in the buffer it gives"},
      {"a depth the overlay never finds",
       {"--font", font, "--bits", "15", "good.bis"},
       "subcheck: --bits 15: 16, 24 or 32"},
      {"a buffer of one side",
       {"--font", font, "--buffer", "640", "good.bis"},
       "subcheck: --buffer 640: not a size WxH"},
      {"a rate of no movie", {"--font", font, "--fps-of", "good.bis", "good.bis"}, "subcheck: --fps-of: good.bis"},
      {"a movie that isn't there", {"--font", font, "--movie", "gone.avi", "good.bis"}, "subcheck: --movie: gone.avi"},
  };
  const std::string not_regular = " cannot be read: it is not a regular file";
  // Added only if the FIFO could be made, as not every platform or file system has them.
  if (fifo.made()) cases.push_back({"a FIFO", {"--font", font, fifo.path()}, "subcheck: " + fifo.path() + not_regular});
  if (!device.empty())
    cases.push_back({"an endless device", {"--font", font, device}, "subcheck: " + device + not_regular});
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult result = RunTool(c.args);
    EXPECT_EQ(kExitFailed, result.status);
    std::vector<std::string> errors = Lines(result.err);
    ASSERT_EQ(1u, errors.size()) << result.err;
    EXPECT_TRUE(StartsWith(errors[0], c.error)) << errors[0];
  }
  // The right error line alone wouldn't show that nobody tried to read the FIFO first, so this is
  // asked once all cases have run.
  EXPECT_FALSE(fifo.waited_on()) << "a reader waited on the FIFO";
}

// The failed status must win over the clean result of the other file, so a script that looks at
// the status alone learns that not everything was checked.
TEST(Subcheck, AnUnreadableFileStillLetsTheOthersBeReported) {
  ScopedTempDir dir(true);
  dir.Write("good.bis", "{10}{20}Hello\n");
  // The unreadable file comes first, so the run has to go on past the failure to reach good.bis.
  RunResult result = RunTool({"--font", CommittedFontPath(), "missing.bis", "good.bis"});
  EXPECT_EQ(kExitFailed, result.status);
  EXPECT_EQ(1u, Lines(result.err).size());
  EXPECT_EQ(1u, LinesContaining(result.out, "good.bis: no warnings").size()) << result.out;
}

// The default font is subfont.ttf in the current directory, as the overlay's.
TEST(Subcheck, UsesSubfontTtfOfTheCurrentDirectoryByDefault) {
  ScopedTempDir dir(true);
  dir.CopyFont();
  dir.Write("good.bis", "{10}{20}Hello\n");
  RunResult result = RunTool({"good.bis"});
  EXPECT_EQ(kExitClean, result.status) << result.err;
  // Pins the file's name as well: the check below compares the tool with the same function and
  // would hold for any path that the two share.
  EXPECT_NE(std::string::npos, OverlayFontPath().find("subfont.ttf"));
  // The newline belongs to the search: the font path must end its line, so a longer path that
  // merely begins the same way doesn't match. With no frame rate, nothing follows the path on the
  // header line.
  EXPECT_NE(std::string::npos, result.out.find("font " + OverlayFontPath() + "\n")) << result.out;
}

// --- PNGs against the overlay's own frames -------------------------------

struct PngCase {
  const char* name;
  // Bytes in a row, not pixels. Pitch and height together decide the depth: at 480 rows a pitch of
  // 1280 is 640 pixels of 16 bits, and one of 2560 is 640 pixels of 32 bits.
  uint32_t pitch;
  uint32_t height;
};

// Plays the file through the overlay's own open and copy calls, every frame
// from 1 to `last_frame`, and gives the destination after that frame.
std::vector<uint8_t> EngineFrame(const std::string& movie, uint32_t pitch, uint32_t height, uint32_t last_frame) {
  OverlayState s = {};
  // Set before the open call, so the overlay uses the font that the tool is given with --font. The
  // path must fit font_path with its ending NUL; strcpy doesn't check.
  strcpy(s.font.font_path, CommittedFontPath().c_str());
  // The movie itself needn't exist: the caller writes just movie.bis and passes movie.bik, whose
  // last letter made "s" gives the subtitle file's name.
  OverlayOpen(s, movie.c_str());
  // One buffer serves all the frames, so what is returned holds what earlier copies left in it or
  // cleared from it, as a player's own buffer would.
  std::vector<uint8_t> destination(size_t(pitch) * height, 0x55);
  // Stands in for the movie's header: just long enough to reach the word that holds the frame
  // number, with every word before it zero.
  uint32_t words[kMovieFrameWordIndex + 1] = {};
  // Plays each frame in turn rather than jumping to the last, because starts and clears happen as
  // frames go by. Jumping to frame 8 would skip the drawing of a cue that frame 8 has to clear.
  for (uint32_t frame = 1; frame <= last_frame; ++frame) {
    words[kMovieFrameWordIndex] = frame;
    OverlayCopy(s, words, destination.data(), pitch, height);
  }
  OverlayClose(s);
  return destination;
}

// Checks frame 10 of two files byte for byte: in one an earlier cue was drawn and ended, in the
// other there was none. Any trace of the earlier cue in the picture makes the two differ.
TEST(Subcheck, PngOfACueAfterAnEndedOneHoldsThatCueAlone) {
  // The first cue's descenders reach the row below its band extent (row 555
  // at 600 rows); it ends before the second starts.
  ScopedTempDir dir(true);
  // The first cue is gone from frame 5 on, which leaves frames 5 to 9 empty before the second
  // starts on frame 10.
  dir.Write("both.bis", "{1}{5}jjjj gggg yyyy\n{10}{100}aaaa aaaa aaaa aaaa aaaa\n");
  dir.Write("alone.bis", "{10}{100}aaaa aaaa aaaa aaaa aaaa\n");
  for (const char* file : {"both.bis", "alone.bis"}) {
    // 3200 bytes a row at 4 bytes a pixel is 800 pixels, the width checked below. Both runs write
    // into the same directory without replacing each other's pictures: the shared cue is number 2
    // in both.bis and number 1 in alone.bis, and both.bis has its own cue 1 on frame 1.
    RunResult result =
        RunTool({"--font", CommittedFontPath(), "--pitch", "3200", "--height", "600", "--png", "frames", file});
    // Compares with failure only, since whether the file has findings doesn't matter to its
    // pictures.
    ASSERT_NE(kExitFailed, result.status) << result.out << result.err;
  }
  // Asks stb_image for 3 channels, so the pixels come as RGB whatever the file holds, and
  // `channels` gets the file's own count. The pointer's deleter is the library's own free
  // function. The check inside is an EXPECT because an ASSERT can't return from a function that
  // gives a value.
  auto load = [&dir](const char* name) {
    int width = 0, height = 0, channels = 0;
    std::unique_ptr<uint8_t, void (*)(void*)> png(stbi_load(dir.File(name).c_str(), &width, &height, &channels, 3),
                                                  stbi_image_free);
    EXPECT_TRUE(png && width == 800 && height == 600) << name;
    return png ? std::vector<uint8_t>(png.get(), png.get() + size_t(width) * height * 3) : std::vector<uint8_t>();
  };
  const std::vector<uint8_t> first = load("frames/cue-0001-frame-1.png");
  // The byte offset of the row: 555 rows of 800 pixels with 3 bytes each, 1332000.
  const size_t row_555 = size_t(555) * 800 * 3;
  // Guards the test's own premise. If the first cue put nothing on this row, the comparison below
  // would hold even if the row were never cleared.
  ASSERT_TRUE(std::any_of(first.begin() + row_555, first.begin() + row_555 + 800 * 3, [](uint8_t b) { return b; }))
      << "the first cue's descenders reach row 555";
  // 2400 is the length of one row in bytes, 800 pixels times 3. An empty description means that
  // the two pictures are the same.
  EXPECT_EQ(DescribeByteDifference(load("frames/cue-0002-frame-10.png"), load("frames/cue-0001-frame-10.png"), 2400),
            "");
}

// The same file goes two ways: through the tool, which writes a PNG for each cue shown, and
// through the overlay's own calls, which play the movie up to that frame. Both ends are brought to
// RGB bytes and compared pixel by pixel.
TEST(Subcheck, PngOfACuesFirstFrameIsTheOverlaysOwnFrame) {
  // Cue 2 replaces cue 1 on its end frame, clearing its rows; cue 4 starts
  // after a gap, cue 2 having gone on its end frame; cue 3 is never shown.
  const char kFile[] =
      "{3}{8}Where are you going, \xC9milie?\n"
      "{8}{12}Home. It has been a long day, and the road back through the hills is longer than I remember.\n"
      "{9}{20}Never shown\n"
      "{15}{16}Quiet.\n";
  // The widths follow from the pitch: 2560 / 4 = 640 pixels, 1280 / 2 = 640, 2816 / 4 = 704 and
  // 6400 / 4 = 1600. The padded case expects a picture of 704 pixels, so the padding of a row is
  // part of the picture.
  const std::vector<PngCase> cases = {
      {"32-bit", 2560, 480}, {"16-bit", 1280, 480}, {"padded", 2816, 480}, {"large", 6400, 1200}};
  for (const PngCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir(true);
    dir.Write("movie.bis", kFile);
    RunResult result = RunTool({"--font", CommittedFontPath(), "--pitch", std::to_string(c.pitch), "--height",
                                std::to_string(c.height), "--png", "frames", "movie.bis"});
    ASSERT_EQ(kExitFindings, result.status) << result.out << result.err;  // cue 3 is never shown

    // The first frame of each cue that is shown. Cue 3 has no row, as it is hidden and so has no
    // first frame, but it keeps its number: the next picture is cue-0004.
    const struct {
      const char* png;
      uint32_t frame;
    } shown[] = {{"cue-0001-frame-3.png", 3}, {"cue-0002-frame-8.png", 8}, {"cue-0004-frame-15.png", 15}};
    for (const auto& s : shown) {
      SCOPED_TRACE(s.png);
      int width = 0, height = 0, channels = 0;
      std::unique_ptr<uint8_t, void (*)(void*)> png(
          stbi_load(dir.File(std::string("frames/") + s.png).c_str(), &width, &height, &channels, 3), stbi_image_free);
      ASSERT_TRUE(png) << "no PNG";
      // Holds for the table above, where 1280 is the one 16-bit pitch. A new 16-bit case with
      // another pitch needs this line changed too.
      const uint32_t bytes_per_pixel = c.pitch == 1280 ? 2 : 4;
      const uint32_t engine_width = c.pitch / bytes_per_pixel;
      ASSERT_EQ(int(engine_width), width);
      ASSERT_EQ(int(c.height), height);
      // Played again from frame 1 for each picture, with a new overlay state, so that no frame
      // depends on the comparison before it.
      std::vector<uint8_t> engine = EngineFrame(dir.File("movie.bik"), c.pitch, c.height, s.frame);
      // Gives 3 bytes a pixel without gaps between rows, the layout stbi_load returns, so one
      // offset serves both buffers below.
      std::vector<uint8_t> rgb = DestinationToRgb(engine.data(), engine_width, c.height, c.pitch, bytes_per_pixel);
      size_t differ = 0, first = SIZE_MAX, lit = 0;
      // `p` is a byte offset that moves a pixel at a time, and p / 3 is the pixel's number. In a
      // picture 640 wide, pixel 1930 is reported as column 1930 % 640 = 10 and row 1930 / 640 = 3.
      for (size_t p = 0; p < rgb.size(); p += 3) {
        if (memcmp(&rgb[p], png.get() + p, 3) != 0) {
          ++differ;
          if (first == SIZE_MAX) first = p / 3;
        }
        // Counts pixels whose red byte isn't zero. The text shows up in it, and the check after
        // the loop needs more than 50, so two equally black pictures can't pass as a match.
        lit += rgb[p] != 0;
      }
      EXPECT_EQ(0u, differ) << differ << " pixels differ, the first at (" << first % engine_width << ", "
                            << first / engine_width << ")";
      EXPECT_GT(lit, 50u) << "the frame shows no text";
    }
  }
}

// A picture is refused the name of any file of the run, by any of its
// names, before it is written: the files stay as they were.
TEST(Subcheck, APictureNeverTakesTheNameOfAFileOfTheRun) {
  // The name the tool gives the picture of a cue 1 that starts on frame 10, in the directory png.
  // The cases put a subtitle file under this name and then ask for that picture; in the last, the
  // picture comes from first.bis, so the refusal has to consider every input of the run and not
  // just the file being checked.
  const std::string checked = "png/cue-0001-frame-10.png";
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string bytes;  // of the file named like a picture
    // The whole error line, compared for equality below, unlike the starts that FailureCase holds.
    std::string error;
  } cases[] = {
      {"the file checked",
       {"--png", "png", checked},
       "{10}{50}Hello\n{60}{90}there\n",
       "subcheck: " + checked + " is both the input and the output; nothing written"},
      {"the file checked by another name",
       {"--png", "./png", checked},
       "{10}{50}Hello\n{60}{90}there\n",
       "subcheck: ./" + checked + " is the same file as the input " + checked + "; nothing written"},
      // Its own picture is of frame 20; that of the first file's cue would replace it.
      {"a file still to be checked",
       {"--png", "png", "first.bis", checked},
       "{20}{50}Later\n",
       "subcheck: " + checked + " is both the input and the output; nothing written"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir(true);
    // The directory has to exist before the subtitle file with the picture's name can be written
    // into it.
    fs::create_directory("png");
    dir.Write("first.bis", "{10}{50}Hello\n");
    dir.Write(checked, c.bytes);
    std::vector<std::string> args = {"--font", CommittedFontPath()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult result = RunTool(args);
    EXPECT_EQ(kExitFailed, result.status);
    // Comparing whole vectors checks the text and that it is the one error line.
    EXPECT_EQ(std::vector<std::string>{c.error}, Lines(result.err));
    // Reads the file back after the run: the refusal must come before the output is opened, which
    // would already have emptied it.
    EXPECT_EQ(c.bytes, ReadFileBytes(checked));
    // first.bis is written in every case, even those that don't pass it, so this check needs no
    // condition.
    EXPECT_EQ("{10}{50}Hello\n", ReadFileBytes("first.bis"));
  }
}

// A symbolic link at a picture's name is replaced by the picture; the file
// it named stays as it was.
TEST(Subcheck, APictureReplacesALinkAtItsNameNotTheFileItNames) {
  ScopedTempDir dir(true);
  const std::string precious = "the author's notes, not to be lost\n";
  dir.Write("precious.txt", precious);
  dir.Write("s.bis", "{10}{50}Hello\n");
  fs::create_directory("png");
  // With an error code the call reports a failure here instead of throwing, and the test can then
  // be skipped.
  std::error_code ec;
  // A relative link target is resolved from the directory that holds the link, so from png the
  // text file is one level up.
  fs::create_symlink("../precious.txt", "png/cue-0001-frame-10.png", ec);
  // Making a symbolic link may need a privilege that a Windows account lacks.
  if (ec) GTEST_SKIP() << ec.message();
  RunResult result = RunTool({"--font", CommittedFontPath(), "--png", "png", "s.bis"});
  EXPECT_EQ(kExitClean, result.status) << result.err;
  EXPECT_EQ(precious, ReadFileBytes("precious.txt"));
  // Needed beside the check of precious.txt: reading through a link that was left in place would
  // find a picture too if the tool had written one behind it.
  EXPECT_FALSE(fs::is_symlink("png/cue-0001-frame-10.png"));
  int width = 0, height = 0, channels = 0;
  std::unique_ptr<uint8_t, void (*)(void*)> png(stbi_load("png/cue-0001-frame-10.png", &width, &height, &channels, 3),
                                                stbi_image_free);
  // Decoding the file shows that a whole picture stands there, and not just some new file.
  EXPECT_TRUE(png) << "no PNG";
}

// The platform's file operations, with the write or the sync of the second
// picture failing, as on a disk that fills up; the context is the Pictures.
enum PictureStep { kPictureWrite, kPictureSync };
// Shared by the three replaced operations below, which get it back through the untyped context.
// `begun` counts files created, so it is 1 while the first picture is written and 2 while the
// second is.
struct Pictures {
  PictureStep failing_step;
  int begun;
};
// Relies on every context being a Pictures, as the test sets it; the cast can't check it.
Pictures& Of(void* context) { return *static_cast<Pictures*>(context); }

// Counts before it creates the file, so the writes and the sync that follow for this picture
// already see its number.
FILE* CountPicture(void* context, const char* path, const char* like) {
  ++Of(context).begun;
  return PlatformFileIo().create_new(nullptr, path, like);
}
bool WriteUnlessSecond(void* context, FILE* file, const char* bytes, size_t count) {
  // Writes the first half and then reports failure: "&& false" drops the real result but still
  // makes the call. Half a picture is thus on the disk when the error comes, and the tool has
  // something to clear away.
  if (Of(context).failing_step == kPictureWrite && Of(context).begun == 2)
    return PlatformFileIo().write(nullptr, file, bytes, count / 2) && false;
  return PlatformFileIo().write(nullptr, file, bytes, count);
}
bool SyncUnlessSecond(void* context, FILE* file) {
  // The real sync is the first operand, so it runs for the second picture too, and only then is
  // failure reported. The picture's bytes are complete in this case, and it still mustn't be kept.
  return PlatformFileIo().sync(nullptr, file) && !(Of(context).failing_step == kPictureSync && Of(context).begun == 2);
}

// Covers the two places where a full disk can show itself. In both, the error must name the second
// picture, the first must stay, and nothing of the second may be left behind.
TEST(Subcheck, APictureThatCannotBeWrittenEndsWithStatusTwoAndLeavesNoFile) {
  for (PictureStep step : {kPictureWrite, kPictureSync}) {
    SCOPED_TRACE(step == kPictureWrite ? "write" : "sync");
    ScopedTempDir dir(true);
    // Two cues that are both shown give two pictures, on frames 10 and 60; the second is the one
    // that fails.
    const std::string bytes = "{10}{50}Hello\n{60}{90}there\n";
    dir.Write("s.bis", bytes);
    Pictures pictures_made = {step, 0};
    // Starts from the platform's table, so the operations not replaced here work as they normally
    // do.
    FileIo io = PlatformFileIo();
    io.create_new = CountPicture;
    io.write = WriteUnlessSecond;
    io.sync = SyncUnlessSecond;
    // The counter is a local of the loop body: it outlives the run below and starts again at zero
    // for each step.
    io.context = &pictures_made;
    // Nothing creates png beforehand, so the run has to make the directory itself.
    RunResult result = RunTool({"--font", CommittedFontPath(), "--png", "png", "s.bis"}, io);
    EXPECT_EQ(kExitFailed, result.status);
    std::vector<std::string> errors = Lines(result.err);
    ASSERT_EQ(1u, errors.size()) << result.err;
    EXPECT_TRUE(StartsWith(errors[0], "subcheck: png/cue-0002-frame-60.png cannot be written")) << errors[0];
    // Lists everything in the directory, so a half-written picture or a leftover under another
    // name would show too. The order of a directory listing isn't fixed, which doesn't matter with
    // one name expected.
    std::vector<std::string> pictures;
    for (const fs::directory_entry& entry : fs::directory_iterator("png"))
      pictures.push_back(entry.path().filename().string());
    EXPECT_EQ(std::vector<std::string>{"cue-0001-frame-10.png"}, pictures);
    EXPECT_EQ(bytes, ReadFileBytes("s.bis"));
  }
}

// --- JSON read back -------------------------------------------------------

TEST(Subcheck, JsonReportReadsBackAsTheSameReport) {
  ScopedTempDir dir(true);
  dir.Write("mixed.bis",
            "{10}{50}Caf\xE9 \"au\" lait\\\n"
            "{30}{60}Hidden\n"
            "  {70}{80}Spaced\n"
            "{90}{95}Tab\there\n");
  RunResult result = RunTool({"--font", CommittedFontPath(), "--json", "mixed.bis", "missing.bis"});
  // missing.bis decides the status, but the document must still be whole and hold both files.
  EXPECT_EQ(kExitFailed, result.status);
  EXPECT_EQ(1u, Lines(result.err).size()) << result.err;

  Json document;
  // Parses the whole output as one document, so a note or an error mixed into it would fail here.
  ASSERT_TRUE(JsonReader(result.out).ReadDocument(&document)) << result.out;
  ASSERT_EQ(2u, document["files"].array.size());
  const Json& file = document["files"].At(0);
  EXPECT_EQ("mixed.bis", file["file"].string);
  EXPECT_EQ(480, file["height"].number);
  EXPECT_EQ(640, file["width"].number);
  EXPECT_EQ(85, file["chars_per_line"].number);

  const Json& cues = file["cues"];
  // Three cues from four lines, as the line with the leading spaces isn't one.
  ASSERT_EQ(3u, cues.array.size());
  EXPECT_EQ(1, cues.At(0)["index"].number);
  EXPECT_EQ(1, cues.At(0)["line"].number);
  EXPECT_TRUE(cues.At(0)["shown"].boolean);
  EXPECT_EQ(10, cues.At(0)["first_frame"].number);
  // Given as the last frame on which the cue is drawn, so the end frame 50 of the file becomes 49.
  EXPECT_EQ(49, cues.At(0)["last_frame"].number);
  // The byte E9 comes back as the UTF-8 pair C3 A9, while the quotes and the backslash come back
  // unescaped, as they were.
  EXPECT_EQ("Caf\xC3\xA9 \"au\" lait\\", cues.At(0)["text"].string);
  ASSERT_EQ(1u, cues.At(0)["lines"].array.size());
  EXPECT_EQ("Caf\xC3\xA9 \"au\" lait\\", cues.At(0)["lines"].At(0).string);
  EXPECT_FALSE(cues.At(1)["shown"].boolean);
  // Null and not 0, so a reader of the report can't take a hidden cue for one that starts on a
  // frame. Its wrapped lines are still given.
  EXPECT_EQ(Json::kNull, cues.At(1)["first_frame"].type);
  EXPECT_EQ("Hidden", cues.At(1)["lines"].At(0).string);
  EXPECT_EQ(4, cues.At(2)["line"].number);
  // In the JSON the cue's text keeps the tab itself; the warning's message further down spells it
  // "\x09", as the text report does.
  EXPECT_EQ("Tab\there", cues.At(2)["text"].string);

  const Json& warnings = file["warnings"];
  ASSERT_EQ(3u, warnings.array.size()) << result.out;
  EXPECT_EQ("hidden-by-active-cue", warnings.At(0)["kind"].string);
  EXPECT_EQ(2, warnings.At(0)["line"].number);
  EXPECT_EQ(2, warnings.At(0)["cue"].number);
  EXPECT_EQ("space-before-brace", warnings.At(1)["kind"].string);
  EXPECT_EQ(3, warnings.At(1)["line"].number);
  // The line never became a cue, so the warning has a line number but no cue number.
  EXPECT_EQ(Json::kNull, warnings.At(1)["cue"].type);
  EXPECT_EQ("missing-glyph", warnings.At(2)["kind"].string);
  EXPECT_EQ(4, warnings.At(2)["line"].number);
  EXPECT_NE(std::string::npos, warnings.At(2)["message"].string.find("\"\\x09\""));

  // A file that can't be read keeps its place in the array and has an "error" in place of a
  // report.
  EXPECT_EQ("missing.bis", document["files"].At(1)["file"].string);
  EXPECT_NE(std::string::npos, document["files"].At(1)["error"].string.find("cannot be read"));
}

}  // namespace

namespace {

// The committed file that shows every finding a file can have by itself,
// at the frame rate of its own frame-rate line (the others depend on the
// options or on the file as a whole: nothing drawn, undefined bytes, another
// format, another code page).
TEST(Subcheck, FileBuiltToShowEveryFindingNamesEachOne) {
  ScopedTempDir dir(true);
  // An absolute path, because the current directory is the temporary one. JSON gives the kind,
  // line and cue of each warning as values to compare.
  RunResult result = RunTool({"--font", CommittedFontPath(), "--json",
                              std::string(ZAMO_SOURCE_DIR) + "/tests/tools/subcheck/every-finding.bis"});
  EXPECT_EQ(kExitFindings, result.status) << result.err;
  Json document;
  ASSERT_TRUE(JsonReader(result.out).ReadDocument(&document)) << result.out;
  const Json& warnings = document["files"].At(0)["warnings"];

  const struct {
    const char* kind;
    int line;
    int cue;  // 0: none
  } expected[] = {
      {"byte-order-mark", 1, 0},
      {"frame-rate-line", 2, 1},
      {"hidden-by-active-cue", 4, 3},
      {"same-start-frame", 6, 5},
      {"before-first-frame", 7, 6},
      {"end-not-after-start", 8, 7},
      {"empty", 9, 8},
      {"space-before-brace", 10, 0},
      {"bar-line-break", 11, 9},
      {"style-tag", 12, 10},
      {"utf8", 13, 11},
      {"windows-1252-byte", 14, 12},
      {"missing-glyph", 15, 13},
      {"text-dropped", 16, 14},
      {"reading-speed", 16, 14},
      {"line-too-wide", 17, 15},
      {"nul-byte", 18, 16},
      {"reading-speed", 19, 17},
      {"too-short", 20, 18},
      {"too-long", 21, 19},
      {"millisecond-timing", 22, 20},
      {"end-not-after-start", 23, 21},
      {"hidden-by-active-cue", 24, 22},
      {"end-of-file-byte", 25, 0},
  };
  // Equal sizes are needed before the loop, which uses one index for both lists.
  ASSERT_EQ(sizeof expected / sizeof expected[0], warnings.array.size()) << result.out;
  for (size_t i = 0; i < warnings.array.size(); ++i) {
    SCOPED_TRACE(expected[i].kind);
    const Json& w = warnings.At(i);
    EXPECT_EQ(expected[i].kind, w["kind"].string);
    EXPECT_EQ(expected[i].line, w["line"].number);
    // A 0 in the table stands for no cue, which the report writes as null and not as a number.
    if (expected[i].cue) {
      EXPECT_EQ(expected[i].cue, w["cue"].number);
    } else {
      EXPECT_EQ(Json::kNull, w["cue"].type);
    }
  }
}

}  // namespace

namespace {

// A few hundred instances of one kind list three and count the rest, so
// that the one warning of another kind stands out; --all lists them all; the
// JSON report always holds every one.
TEST(Subcheck, RepeatedWarningsAreListedThreeTimesThenCounted) {
  ScopedTempDir dir(true);
  const int kRepeats = 300;
  // Cue 1 lasts three frames and still gives no warning, because without a frame rate the timing
  // isn't checked.
  std::string file = "{5}{8}Hidden by nothing, but short\n";
  for (int i = 0; i < kRepeats; ++i)
    file += "{" + std::to_string(100 + 100 * i) + "}{" + std::to_string(150 + 100 * i) + "}One|two\n";
  file += "{6}{7}\n";  // starts while cue 1 shows, and is empty
  dir.Write("bars.bis", file);
  const std::string font = CommittedFontPath();

  RunResult grouped = RunTool({"--font", font, "bars.bis"});
  EXPECT_EQ(kExitFindings, grouped.status);
  std::vector<std::string> bars = LinesContaining(grouped.out, "\"|\" is drawn as a character");
  ASSERT_EQ(3u, bars.size()) << grouped.out;
  EXPECT_TRUE(StartsWith(bars[0], "bars.bis:2: warning: cue 2:")) << bars[0];
  std::vector<std::string> lines = Lines(grouped.out);
  // Finds the last of the three listed, to show that the count stands directly after it and not at
  // the end of the report.
  auto third = std::find(lines.begin(), lines.end(), bars[2]);
  ASSERT_NE(lines.end(), third);
  // 300 in all less the 3 listed. The line after the third exists in any case, as the closing line
  // ends the report.
  EXPECT_EQ("bars.bis: ... and 297 more like it", *(third + 1));
  EXPECT_EQ(1u, LinesContaining(grouped.out, "bars.bis:302: warning: cue 302 has no text").size()) << grouped.out;
  // Counts every warning, listed or not: 300 for the bars and 2 for the last cue, which is both
  // hidden and empty. The kinds aren't ordered by their counts.
  EXPECT_EQ("bars.bis: 302 warnings (1 hidden-by-active-cue, 1 empty, 300 bar-line-break)", lines.back());

  RunResult all = RunTool({"--font", font, "--all", "bars.bis"});
  EXPECT_EQ(size_t(kRepeats), LinesContaining(all.out, "\"|\" is drawn as a character").size());
  EXPECT_TRUE(LinesContaining(all.out, "more like it").empty());
  // --all changes which warnings are listed, not the totals.
  EXPECT_EQ(lines.back(), Lines(all.out).back());

  RunResult json = RunTool({"--font", font, "--json", "bars.bis"});
  Json document;
  ASSERT_TRUE(JsonReader(json.out).ReadDocument(&document));
  // The 300 bars and the 2 warnings of the last cue, though --all isn't given here.
  EXPECT_EQ(size_t(kRepeats + 2), document["files"].At(0)["warnings"].array.size());
}

// The frame rate comes from --fps, else from the file's frame-rate line;
// without either only a note says the timing went unchecked, which changes
// no exit status: the sample of docs/subcheck.md stays clean.
TEST(Subcheck, TimingIsCheckedAtTheFrameRateGivenOrFound) {
  ScopedTempDir dir(true);
  const std::string font = CommittedFontPath();
  RunResult sample = RunTool({"--font", font, std::string(ZAMO_SOURCE_DIR) + "/samples/intro.bis"});
  EXPECT_EQ(kExitClean, sample.status) << sample.out;
  // ": frames " stands once in the line of each cue that is shown for more than one frame, so this
  // counts the sample's four cues.
  EXPECT_EQ(4u, LinesContaining(sample.out, ": frames ").size()) << sample.out;
  EXPECT_EQ(1u, LinesContaining(sample.out, "intro.bis: note: no frame rate").size()) << sample.out;
  EXPECT_TRUE(StartsWith(Lines(sample.out).back(), "/")) << sample.out;
  EXPECT_NE(std::string::npos, Lines(sample.out).back().find("intro.bis: no warnings"));

  // The first line gives the rate and is a cue itself. At 25 fps the second cue's 10 frames last
  // 10 / 25 = 0.4 seconds, which is under the 0.7 allowed.
  dir.Write("rated.bis", "{1}{1}25\n{10}{20}Quick\n");
  RunResult rated = RunTool({"--font", font, "rated.bis"});
  EXPECT_EQ(1u, LinesContaining(rated.out, "(10 frames at 25 fps), less than 0.7").size()) << rated.out;
  EXPECT_TRUE(LinesContaining(rated.out, "note:").empty());
  // The rate may be written with a decimal comma; the report prints it with a point.
  dir.Write("comma.bis", "{1}{1}29,97\n{10}{20}Quick\n");
  RunResult comma = RunTool({"--font", font, "comma.bis"});
  EXPECT_EQ(1u, LinesContaining(comma.out, "(10 frames at 29.97 fps), less than 0.7").size()) << comma.out;
  // The option wins over the rate in the file: at 10 fps the same 10 frames last a whole second.
  // The frame-rate line's own cue, drawn for one frame or 0.1 second, gets no such warning either.
  RunResult overridden = RunTool({"--font", font, "--fps", "10", "rated.bis"});
  EXPECT_TRUE(LinesContaining(overridden.out, "less than 0.7").empty()) << overridden.out;
  EXPECT_EQ(1u,
            LinesContaining(overridden.out, "pitch 2560), 85 characters per line, font " + font + ", 10 fps").size())
      << overridden.out;
}

// --- The geometry's findings, and the movie's ---------------------------

// A line of capitals wider than the 480 pixels a 640x600 buffer shows of the
// 800 the overlay lays it out on.
const char kWideLine[] = "{10}{60}THE ROAD ACROSS THE RIVER IS LONG AND WIDE, AND THE FERRY IS GONE\n";

struct GeometryCase {
  // Used as the trace text, so a failure tells which geometry it was.
  const char* what;
  // The options that describe the buffer; the font, --json and the file are the same in each case.
  std::vector<std::string> options;
  const char* finding;  // the warning's start, after "wide.bis[:line]: warning: "; null: none of these kinds
};

TEST(Subcheck, ABufferTheOverlayCantFillIsNamedWithWhatItLoses) {
  ScopedTempDir dir(true);
  dir.Write("wide.bis", kWideLine);
  // The 480 pixels in the first warning follow from the centring: the middle of 800 is 400, the
  // buffer ends at 640, so a line may reach 240 pixels to each side. In the 640x1200 case the rows
  // hold 640 * 4 = 2560 bytes, but the overlay's width for 1200 rows is 1280, and 2560 / 1280
  // gives 2 bytes a pixel.
  const GeometryCase cases[] = {
      {"at 640x600 the lines are laid out on 800 pixels and cut at 640",
       {"--buffer", "640x600"},
       "cue 1: the overlay lays its lines out for its display width of 800 pixels and centres them on it, but the "
       "buffer is 640 pixels wide and cuts them off: line 1 loses \"E\" at the right edge; shorten the text so that "
       "no line is wider than 480 pixels"},
      {"at 640x480 the buffer holds the display", {"--buffer", "640x480"}, nullptr},
      {"a height the overlay's table lacks",
       {"--buffer", "640x534"},
       "at 534 rows the overlay has no display width (its table knows only the heights 200, 240, 400, 480, 600, 720, "
       "768, 864, 960, 1024 or 1200), so no line holds a character; give --buffer one of those heights"},
      {"a depth the overlay doesn't write",
       {"--buffer", "640x480", "--bits", "24"},
       "at 24 bits per pixel the overlay draws no text: only 16- and 32-bit buffers get subtitles; check --bits"},
      {"a buffer whose pitch the overlay takes for another width",
       {"--buffer", "640x1200"},
       "at 1200 rows the overlay takes the 2560 bytes of a row for 1280 pixels of 16 bits, not 640 of 32, and draws "
       "no readable text; check --buffer"},
      {"a low buffer's text",
       {"--buffer", "320x240", "--bits", "16"},
       "at 240 rows the text is 5 pixels tall: too small to read; the overlay sizes the text by the buffer's height, "
       "so a buffer this low shows it this small; check --buffer (the text is 8 pixels tall from 356 rows on)"},
  };
  for (const GeometryCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The JSON report gives each message without the file and line before it, so the texts can be
    // compared whole.
    std::vector<std::string> args = {"--font", CommittedFontPath(), "--json"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back("wide.bis");
    const RunResult result = RunTool(args);
    Json document;
    ASSERT_TRUE(JsonReader(result.out).ReadDocument(&document)) << result.err << result.out;
    std::vector<std::string> found;
    for (const Json& warning : document["files"].At(0)["warnings"].array) {
      const std::string kind = warning["kind"].string;
      // Keeps the three kinds that depend on the geometry. Anything else the file is warned of
      // would otherwise break the exact comparison below.
      if (kind == "text-cut-off" || kind == "nothing-drawn" || kind == "text-too-small")
        found.push_back(warning["message"].string);
    }
    if (!c.finding) {
      // Compared with an empty vector rather than by size, so a failure prints the unexpected
      // messages.
      EXPECT_EQ(found, std::vector<std::string>{}) << result.out;
    } else {
      EXPECT_EQ(found, std::vector<std::string>{c.finding}) << result.out;
    }
  }
}

// The closing line's kinds: "1 reading-speed, 1 movie-covers-band".
std::string ClosingKinds(const std::string& report) {
  // Takes what stands between the last " (" and the closing bracket of the last line. For "x: 1
  // warning (1 utf8)" `open` is 12, and substr(14, 21 - 12 - 3) gives "1 utf8". A line without
  // brackets, as "x: no warnings", gives an empty string.
  const std::vector<std::string> lines = Lines(report);
  if (lines.empty()) return "";
  const std::string& last = lines.back();
  const size_t open = last.rfind(" (");
  return open == std::string::npos ? "" : last.substr(open + 2, last.size() - open - 3);
}

std::string WarningOf(const std::string& report, const std::string& start) {
  // Returns the message of the first warning that begins with `start`, without the file and line
  // before it; 11 is the length of ": warning: ". No match gives an empty string, which callers
  // compare with a text or assert against.
  for (const std::string& line : Lines(report))
    if (line.find(": warning: " + start) != std::string::npos) return line.substr(line.find(": warning: ") + 11);
  return "";
}

// The words after "keeps the band free" 's options: "--buffer 640x600 --at 0,0".
std::vector<std::string> AdvisedOptions(const std::string& warning) {
  // The advice is the part between the last "; " and the closing phrase. If either is absent the
  // list stays empty, and the caller asserts that it isn't.
  const size_t semicolon = warning.rfind("; "), end = warning.rfind(" keeps the band free");
  std::vector<std::string> words;
  if (semicolon == std::string::npos || end == std::string::npos) return words;
  std::string advice = warning.substr(semicolon + 2, end - semicolon - 2);
  // The last of the ways offered, "A or B": B.
  const size_t or_at = advice.rfind(" or ");
  if (or_at != std::string::npos) advice = advice.substr(or_at + 4);
  // Cuts at single spaces, so "--buffer 640x600 --at 0,0" gives four words: each option followed
  // by its value, the pairs that the caller steps through.
  for (size_t at = 0; at < advice.size();) {
    const size_t space = advice.find(' ', at);
    words.push_back(advice.substr(at, space == std::string::npos ? std::string::npos : space - at));
    at = space == std::string::npos ? advice.size() : space + 1;
  }
  return words;
}

// --probe: each file at the geometry its movie was copied at, found by the
// subtitle file's name in the record; the cues whose start frame the
// software never copied; and with two buffers in turn, the clears that
// reach one of them only. A buffer's option given wins.
TEST(Subcheck, ProbeChecksAtTheRecordedGeometryWithWhatTheSoftwareDid) {
  ScopedTempDir dir(true);
  const std::string font = CommittedFontPath();
  // The gaps decide the findings. Cue 2 starts 0 frames after cue 1 ends and cue 3 starts 4 after
  // cue 2, both even; cue 4 starts 3 after cue 3, odd, so that pair gives no warning. Cue 5 would
  // start 5 frames after cue 4, but its frame was never copied, so cue 4 counts as the last one
  // and its text stays in one buffer.
  dir.Write("flip.bis",
            "{5}{20}Where are you going?\n{20}{30}Home, before the rain\n{34}{40}It never stops here\n"
            "{43}{50}Then stay\n{55}{58}Skipped\n");
  dir.Write("other.bis", "{5}{20}Where are you going?\n");
  dir.Write("zamo-probe.txt",
            "open MOVIES\\FLIP.BIK: subtitles MOVIES\\FLIP.BIs (5 cues)\r\n"
            "copy MOVIES\\FLIP.BIK: buffer pitch 1280, height 480, 16 bits (640x480); movie at 160,40; "
            "flags 0x00000002\r\n"
            "close MOVIES\\FLIP.BIK: 59 copies, first frame 1, last frame 60; 1 frames skipped in 1 gaps: 55; "
            "0 backwards; 0 repeated; 2 destinations\r\n"
            "missed MOVIES\\FLIP.BIK: cue 5 (line 5) starts on frame 55, which was never copied: it was not "
            "shown\r\n");
  RunResult result = RunTool({"--font", font, "--probe", "zamo-probe.txt", "flip.bis", "other.bis"});
  // other.bis not being in the record is a warning and no failure, so the status is that of the
  // findings in flip.bis.
  EXPECT_EQ(result.status, kExitFindings);
  const std::vector<std::string> lines = Lines(result.out);
  ASSERT_FALSE(lines.empty());
  // Depth and pitch are those of the copy line, not the default of 32 bits and 2560 that other.bis
  // gets below.
  EXPECT_EQ(lines[0],
            "flip.bis: 5 cues at 480 rows (640 x 480 pixels, 16 bits, pitch 1280), 85 characters per line, "
            "font " +
                font);
  // Compares the complete list, so a warning about the odd gap before cue 4 would fail here.
  EXPECT_EQ(LinesContaining(result.out, ": warning: cue"),
            (std::vector<std::string>{
                "flip.bis:2: warning: cue 2 starts 0 frames after cue 1 ends (frame 20), but the software copies into "
                "two buffers in turn (zamo-probe.txt:2): both clears of cue 1's text reach the same buffer, and in the "
                "other cue 2 is drawn over what is left of it, on every other frame; start cue 2 a frame earlier or "
                "later",
                "flip.bis:3: warning: cue 3 starts 4 frames after cue 2 ends (frame 30), but the software copies into "
                "two buffers in turn (zamo-probe.txt:2): both clears of cue 2's text reach the same buffer, and in the "
                "other cue 3 is drawn over what is left of it, on every other frame; start cue 3 a frame earlier or "
                "later",
                "flip.bis:4: warning: cue 4 ends on frame 50, but the software copies into two buffers in turn "
                "(zamo-probe.txt:2) and no cue starts after it: its text is cleared from one of them only, and the "
                "other shows it on every other frame to the movie's end; start a cue after it, an odd number of "
                "frames after its end",
                "flip.bis:5: warning: cue 5 starts on frame 55, for which the software never made a copy call "
                "(zamo-probe.txt:4), so it is never shown; start it on a frame the software copies",
            }))
      << result.out;
  EXPECT_NE(result.out.find("cue 5 (line 5): never shown: \"Skipped\""), std::string::npos) << result.out;
  // The file whose movie the record doesn't name: the options' geometry, and a warning.
  EXPECT_NE(result.out.find("other.bis: 1 cue at 480 rows (640 x 480 pixels, 32 bits, pitch 2560)"), std::string::npos)
      << result.out;
  // Goes to the error text and not into the report, as it is about the record and not about the
  // subtitle file.
  EXPECT_EQ(result.err,
            "subcheck: zamo-probe.txt: warning: no play of a movie whose subtitle file is other.bis: other.bis is "
            "checked at the options' geometry\n");

  // A cue the software never started is timed by nobody.
  result = RunTool({"--font", font, "--probe", "zamo-probe.txt", "--fps", "25", "flip.bis"});
  EXPECT_EQ(LinesContaining(result.out, "flip.bis:5: "),
            std::vector<std::string>{"flip.bis:5: warning: cue 5 starts on frame 55 (0:00:02.160), for which the "
                                     "software never made a copy call (zamo-probe.txt:4), so it is never shown; start "
                                     "it on a frame the software copies"})
      << result.out;

  // A buffer's option given wins over the record's.
  result = RunTool({"--font", font, "--probe", "zamo-probe.txt", "--pitch", "2560", "flip.bis"});
  EXPECT_EQ(Lines(result.out).at(0),
            "flip.bis: 5 cues at 480 rows (640 x 480 pixels, 32 bits, pitch 2560), 85 "
            "characters per line, font " +
                font);
  // Only the geometry is replaced by the option; the skipped frame and the two buffers still come
  // from the record.
  EXPECT_EQ(ClosingKinds(result.out), "1 never-copied, 3 two-buffers") << result.out;

  // A record that can't be read is the run's failure, as any unreadable input.
  result = RunTool({"--font", font, "--probe", "gone.txt", "flip.bis"});
  EXPECT_EQ(result.status, kExitFailed);
  // The record is needed before any file can be checked, so nothing at all is reported.
  EXPECT_EQ(result.out, "");
}

// The words of a command line as a shell splits them: "..." holds spaces.
std::vector<std::string> CommandWords(const std::string& command) {
  std::vector<std::string> words;
  for (size_t at = 0; at < command.size();) {
    // Skips any number of spaces between words, so they give no empty words.
    if (command[at] == ' ') {
      ++at;
      continue;
    }
    // A quote counts only at the start of a word, and there is no escape within one; that is all
    // the printed commands are expected to use.
    const bool quoted = command[at] == '"';
    const size_t end = quoted ? command.find('"', at + 1) : command.find(' ', at);
    const size_t stop = end == std::string::npos ? command.size() : end;
    // `quoted` adds 1 to step over a quote. For the word "my file.bis" in quotes at 0 the closing
    // quote is at 12: the word is the 11 characters from 1, and the next search starts at 13.
    words.push_back(command.substr(at + quoted, stop - at - quoted));
    at = stop + quoted;
  }
  return words;
}

struct RemedyCase {
  const char* name;
  // The ending matters as well as the contents, since the name is part of the command that the
  // remedy prints.
  const char* file;   // in the test's folder, beside the movie scene.bik
  std::string bytes;  // what it holds
  bool with_movie;    // checked with --movie scene.bik
  // Must be the file's one finding, as the test compares the closing line with "1 " and this kind.
  const char* kind;   // the finding whose remedy ends with the command
};

// Each finding whose remedy is a subconv command: the command, run exactly
// as printed, writes a file that subcheck passes without a warning.
TEST(Subcheck, EachSubconvCommandARemedyEndsWithMendsTheFileRunAsPrinted) {
  ZAMO_SKIP_WITHOUT_TEST_MOVIES();
  // The length is given because the NUL bytes would end a C string, and the pieces are split so
  // that \0 isn't read together with the digit that follows it.
  const std::string utf16 = std::string(
      "\xFF\xFE{\0"
      "1\0"
      "0\0}\0{\0"
      "5\0"
      "0\0}\0H\0i\0\n\0",
      24);
  const RemedyCase cases[] = {
      {"UTF-8 text", "scene.bis", "{10}{50}Caf\xC3\xA9 cr\xC3\xA8me\n", false, "utf8"},
      {"UTF-8 text beside its movie", "scene.bis", "{10}{50}Caf\xC3\xA9 cr\xC3\xA8me\n", true, "utf8"},
      {"a byte-order mark", "scene.bis", "\xEF\xBB\xBF{10}{50}Lost\n{60}{70}Kept\n", false, "byte-order-mark"},
      {"UTF-16", "scene.bis", utf16, false, "byte-order-mark"},
      {"windows-1252 quotes", "scene.bis", "{10}{50}He said \x93hello\x94\n", false, "windows-1252-byte"},
      {"a frame-rate line of another rate", "scene.sub", "{1}{1}23.976\n{24}{72}Ahoy there.\n", true,
       "frame-rate-line"},
      {"SubRip", "scene.srt", "1\n00:00:01,000 --> 00:00:02,500\nWhere are you going?\n\n", true, "wrong-format"},
  };
  for (const RemedyCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir(true);
    std::string movie, error;
    // The movie is made for every case, even those checked without --movie, so that a command
    // which names it finds it.
    ASSERT_TRUE(MakeTestMovie(*FindTestMovie("mpeg4-640x360-25fps.avi"), dir.path(), movie, error, "scene.bik"))
        << error;
    dir.Write(c.file, c.bytes);
    std::vector<std::string> args = {"--font", CommittedFontPath()};
    if (c.with_movie) args.insert(args.end(), {"--movie", "scene.bik"});
    // Adds the file to a copy of the arguments, as `args` is used again below with the converted
    // file in its place.
    RunResult found = RunTool([&] {
      std::vector<std::string> all = args;
      all.push_back(c.file);
      return all;
    }());
    EXPECT_EQ(ClosingKinds(found.out), std::string("1 ") + c.kind) << found.out;
    const std::vector<std::string> remedies = LinesContaining(found.out, "with: subconv ");
    ASSERT_EQ(remedies.size(), 1u) << found.out;
    // Cuts from the command's own name to the end of the line. Any words after the command would
    // become arguments, so this also requires that the remedy ends with it.
    const std::vector<std::string> words =
        CommandWords(remedies[0].substr(remedies[0].find("with: subconv ") + strlen("with: ")));
    ASSERT_EQ(words.at(0), "subconv");
    // RunSubconv takes the arguments after the program's name.
    std::vector<const char*> argv;
    // The pointers borrow from `words`, which mustn't change before the call has returned.
    for (size_t i = 1; i < words.size(); ++i) argv.push_back(words[i].c_str());
    std::string out, err;
    // Anything but failure will do here; whether the result is good is judged by the second check.
    ASSERT_NE(subconv::RunSubconv(int(argv.size()), argv.data(), out, err), kExitFailed) << remedies[0] << "\n" << err;

    // The command's last word is the file it writes. It is checked with the same options as the
    // first time, so a case with a movie is measured against that movie again.
    args.push_back(words.back());
    const RunResult mended = RunTool(args);
    EXPECT_EQ(mended.status, kExitClean) << remedies[0] << "\n" << mended.out;
    EXPECT_EQ(Lines(mended.out).back(), words.back() + ": no warnings") << mended.out;
  }
}

TEST(Subcheck, TheMovieGivesTheRateTheLastFrameAndThePlaceInTheBuffer) {
  ZAMO_SKIP_WITHOUT_TEST_MOVIES();
  ScopedTempDir dir(true);
  std::string movie, error;
  ASSERT_TRUE(MakeTestMovie(*FindTestMovie("mpeg4-24fps-full-frame.avi"), dir.path(), movie, error)) << error;
  // At 24 fps cue 1 runs from 15 / 24 = 0.625 seconds to 48 / 24 = 2.000, its last frame 48 being
  // the movie's last one too. Cue 2 starts on frame 60, at 59 / 24 = 2.458, when the movie is
  // over.
  dir.Write("late.bis", "{16}{49}Where did the ferry go?\n{60}{90}Gone at noon.\n");
  const std::string font = CommittedFontPath();

  // --fps-of: the movie's rate alone, for the timing and the times.
  RunResult result = RunTool({"--font", font, "--fps-of", movie, "late.bis"});
  EXPECT_EQ(Lines(result.out).at(1),
            "cue 1 (line 1): frames 16 to 48 (0:00:00.625 to 0:00:02.000): \"Where did the ferry go?\"")
      << result.out;
  // Clean although cue 2 lies beyond the movie's end: --fps-of takes the rate and nothing else, so
  // the end isn't known to the check.
  EXPECT_EQ(result.status, kExitClean) << result.out;

  // --movie: its last frame and, in the software's default buffer, its place over the band.
  result = RunTool({"--font", font, "--movie", movie, "late.bis"});
  EXPECT_EQ(result.status, kExitFindings) << result.err;
  EXPECT_EQ(ClosingKinds(result.out), "1 movie-covers-band, 1 cue-after-movie-end") << result.out;
  EXPECT_EQ(WarningOf(result.out, "cue 2"),
            "cue 2 starts on frame 60 (0:00:02.458), after the movie's last frame 48 (the movie lasts 0:00:02.000), "
            "so it is never shown; start it on frame 48 at the latest, or check that the subtitles are this movie's")
      << result.out;
  // The movie is as large as the default buffer, so it covers all 48 rows of the band. As the
  // buffer is assumed here and not given, the warning has to say so and ask for the real one.
  EXPECT_EQ(WarningOf(result.out, "the movie's"),
            "the movie's 640x480 rectangle at 0,0 covers rows 432 to 479 of the subtitle band (rows 432 to 479 of the "
            "640x480 buffer), and the video library paints over the subtitles there; the software's buffer for this "
            "640x480 movie is 640x480 as far as this tool knows (the default), so the software shows no subtitles "
            "for this movie; if the software's buffer is another, give it with --buffer WxH")
      << result.out;
  EXPECT_NE(result.out.find("cue 1 (line 1): frames 16 to 48 (0:00:00.625 to 0:00:02.000): hidden by the movie:"),
            std::string::npos)
      << result.out;

  // A buffer given: the advice is a geometry the overlay draws at, and following it frees the band.
  for (const std::vector<std::string>& given : std::vector<std::vector<std::string>>{
           {"--buffer", "640x480"}, {"--buffer", "640x480", "--at", "0,0"}, {"--buffer", "640x600", "--at", "0,120"}}) {
    SCOPED_TRACE(given[1] + (given.size() > 2 ? " --at " + given[3] : ""));
    std::vector<std::string> args = {"--font", font, "--movie", movie};
    args.insert(args.end(), given.begin(), given.end());
    args.push_back("late.bis");
    result = RunTool(args);
    const std::string covers = WarningOf(result.out, "the movie's");
    // Without the warning there is no advice to follow, and the rest of the loop would prove
    // nothing.
    ASSERT_NE(covers, "") << result.out;
    const std::vector<std::string> advised = AdvisedOptions(covers);
    ASSERT_FALSE(advised.empty()) << covers;
    // The options given, each the advice names in its place.
    std::vector<std::string> options = given;
    // Steps over pairs of option and value. An option already given gets the advised value, and
    // one not given is added. With "--buffer 640x480" given and "--buffer 640x600 --at 0,0"
    // advised, the first pair replaces the size and the second is appended, so no option is passed
    // twice.
    for (size_t i = 0; i + 1 < advised.size(); i += 2) {
      auto at = std::find(options.begin(), options.end(), advised[i]);
      if (at == options.end()) {
        options.insert(options.end(), {advised[i], advised[i + 1]});
      } else {
        *(at + 1) = advised[i + 1];
      }
    }
    std::vector<std::string> following = {"--font", font, "--movie", movie};
    following.insert(following.end(), options.begin(), options.end());
    following.push_back("late.bis");
    SCOPED_TRACE(covers);
    const RunResult followed = RunTool(following);
    EXPECT_EQ(followed.err, "");
    // The warning about the band is gone. The one about cue 2 stays, since it depends on the
    // movie's length and not on the geometry, and it shows that the movie was still checked.
    EXPECT_EQ(ClosingKinds(followed.out), "1 cue-after-movie-end") << followed.out;
  }
}

}  // namespace
