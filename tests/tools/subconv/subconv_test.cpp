// subconv: small inputs against the exact bytes and report they give.
#include "subconv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file_io.h"
#include "test_support.h"

namespace {

FrameRate Rate(const char* text) {
  FrameRate rate{0, 0};
  EXPECT_TRUE(ParseFrameRate(text, rate)) << text;
  return rate;
}

// The documented rounding: a time goes to the frame that starts nearest to it,
// half-way to the later one; frame 1 starts at time 0.
TEST(SubconvFrames, TimesGoToTheFrameThatStartsNearest) {
  struct Case {
    int64_t milliseconds;
    const char* fps;
    int64_t frame;
  };
  const Case cases[] = {
      {0, "25", 1},          {19, "25", 1},          {20, "25", 2},  // 20 ms is half of a 40 ms frame
      {1000, "25", 26},      {1019, "25", 26},       {1020, "25", 27},
      {3500, "25", 89},      {1000, "23.976", 25},   {10000, "23.976", 241},
      {1001, "30000/1001", 31}, {3600000, "25", 90001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.milliseconds) + " ms at " + c.fps);
    EXPECT_EQ(c.frame, FrameForTime(c.milliseconds, Rate(c.fps)));
  }
}

TEST(SubconvFrames, RetimingKeepsTheTimeAFrameStartsAt) {
  struct Case {
    int64_t frame;
    const char* from;
    const char* to;
    int64_t retimed;
  };
  const Case cases[] = {
      {1, "25", "50", 1},    {26, "25", "50", 51},     {26, "50", "25", 14},  // 0.5 s lies half-way
      {27, "50", "25", 14},  {25, "23.976", "25", 26}, {1001, "25", "25", 1001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.frame) + " from " + c.from + " to " + c.to);
    EXPECT_EQ(c.retimed, RetimeFrame(c.frame, Rate(c.from), Rate(c.to)));
  }
}

TEST(SubconvFrames, FrameRatesAreDecimalsOrFractions) {
  FrameRate rate{0, 0};
  ASSERT_TRUE(ParseFrameRate("23.976", rate));
  EXPECT_EQ(23976, rate.numerator);
  EXPECT_EQ(1000, rate.denominator);
  ASSERT_TRUE(ParseFrameRate("30000/1001", rate));
  EXPECT_EQ(30000, rate.numerator);
  EXPECT_EQ(1001, rate.denominator);
  for (const char* bad : {"", "0", "0.0", "25.", ".5", "25fps", "-25", "1/0", "1001", "25 "}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ParseFrameRate(bad, rate));
  }
}

struct ConversionCase {
  const char* what;
  const char* fps;             // null: no --fps
  const char* codepage;        // output
  const char* input_codepage;
  std::string input;
  std::string output;
  std::string report;
  ConvertStatus status;
};

const ConversionCase kConversions[] = {
    {"SubRip cues become frames, their lines joined and tags removed", "25", "iso-8859-1", "windows-1252",
     "1\r\n00:00:01,000 --> 00:00:03,500\r\n<i>Where are</i>\r\n<font color=\"#ffff00\">you going?</font>\r\n\r\n"
     "2\r\n00:00:04,019 --> 00:00:05,020\r\n<B>Home.</B> <u>Now.</u>\r\n",
     "{26}{89}Where are you going?\n{101}{127}Home. Now.\n",
     "times become frames at 25 fps\n"
     "line 3: tag <i> removed\nline 3: tag </i> removed\n"
     "line 4: tag <font color=\"#ffff00\"> removed\nline 4: tag </font> removed\n"
     "line 8: tag <B> removed\nline 8: tag </B> removed\nline 8: tag <u> removed\nline 8: tag </u> removed\n",
     kConverted},
    {"a SubRip line outside every cue is reported and passed over", "25", "iso-8859-1", "windows-1252",
     "1\n00:00:01,000 --> 00:00:02,000\nHi\n\nstray words\n", "{26}{51}Hi\n",
     "times become frames at 25 fps\nline 5: not part of a cue; passed over\n", kConvertedWithLosses},
    {"SubRip cues without blank lines between them", "30000/1001", "iso-8859-1", "windows-1252",
     "1\n00:00:01,001 --> 00:00:02,002\nOne\n2\n00:00:02,002 --> 00:00:03,003\nTwo\n"
     "00:00:03,003 --> 00:00:04,004\nThree\n",
     "{31}{61}One\n{61}{91}Two\n{91}{121}Three\n", "times become frames at 30000/1001 fps\n", kConverted},
    {"the frame-rate line is dropped and the cues re-timed to --fps", "50", "iso-8859-1", "windows-1252",
     "{1}{1}25\n{26}{51}One second in\n", "{51}{101}One second in\n",
     "line 1: frame-rate line (25 fps) dropped\nline 1: frames re-timed from 25 to 50 fps\n", kConverted},
    {"a frame-rate line of the {1}{n} form, without --fps, only goes", nullptr, "iso-8859-1", "windows-1252",
     "{1}{75}23.976\n{26}{51}Kept\n", "{26}{51}Kept\n", "line 1: frame-rate line (23.976 fps) dropped\n",
     kConverted},
    {"--fps on a file without a frame rate keeps the frames", "25", "iso-8859-1", "windows-1252",
     "{26}{51}Kept\n", "{26}{51}Kept\n",
     "--fps 25: the file gives no frame rate to re-time from; frames kept\n", kConverted},
    {"| breaks become spaces", nullptr, "iso-8859-1", "windows-1252", "{10}{20}One|two | three\n",
     "{10}{20}One two three\n", "line 1: | became a space\n", kConverted},
    {"tags are reported in UTF-8", "25", "iso-8859-1", "windows-1252",
     "00:00:01,000 --> 00:00:02,000\n<font face=\"\xC5\x81\xC3\xB3\x64\xC5\xBA\">Hi</font>\n", "{26}{51}Hi\n",
     "text read as UTF-8\ntimes become frames at 25 fps\n"
     "line 2: tag <font face=\"\xC5\x81\xC3\xB3\x64\xC5\xBA\"> removed\nline 2: tag </font> removed\n",
     kConverted},
    {"style tags go, other braces stay", nullptr, "iso-8859-1", "windows-1252",
     "{10}{20}{y:i}Hello {C:$0000FF}world{Y:b,u} {x:1}{10}\n", "{10}{20}Hello world {x:1}{10}\n",
     "line 1: tag {y:i} removed\nline 1: tag {C:$0000FF} removed\nline 1: tag {Y:b,u} removed\n", kConverted},
    {"a byte-order mark and blanks before the brace", nullptr, "iso-8859-1", "windows-1252",
     "\xEF\xBB\xBF  {10}{20}Hi\r\n\t{30}{40}There\r\n", "{10}{20}Hi\n{30}{40}There\n",
     "line 1: byte-order mark dropped\nline 1: blanks before the cue removed\n"
     "line 2: blanks before the cue removed\n",
     kConverted},
    {"UTF-8 text written in windows-1250", nullptr, "windows-1250", "windows-1252",
     "{10}{20}Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 g\xC4\x99\xC5\x9Bl\xC4\x85 ja\xC5\xBA\xC5\x84\n",
     "{10}{20}Za\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9 ja\x9F\xF1\n", "text read as UTF-8\n", kConverted},
    {"text that is not UTF-8 is read in the input code page", nullptr, "windows-1250", "windows-1250",
     "{10}{20}\xA3\xF3\x64\xBC\n", "{10}{20}\xA3\xF3\x64\xBC\n", "text is not UTF-8; read as windows-1250\n",
     kConverted},
    {"windows-1252 by default, into iso-8859-1", nullptr, "iso-8859-1", "windows-1252",
     "{10}{20}Caf\xE9 \x93ol\xE9\x94\n", "{10}{20}Caf\xE9 ?ol\xE9?\n",
     "text is not UTF-8; read as windows-1252\nline 1: U+201C is not in iso-8859-1; written as ?\n"
     "line 1: U+201D is not in iso-8859-1; written as ?\n",
     kConvertedWithLosses},
    {"a byte that the input code page leaves undefined", nullptr, "iso-8859-1", "windows-1252",
     "{10}{20}a\x81z\n", "{10}{20}a?z\n",
     "text is not UTF-8; read as windows-1252\n"
     "line 1: a byte that windows-1252 leaves undefined written as ?\n",
     kConvertedWithLosses},
    {"cues are sorted by start frame", nullptr, "iso-8859-1", "windows-1252",
     "{50}{60}Second\n{10}{20}First\n", "{10}{20}First\n{50}{60}Second\n",
     "line 2: starts before the cue of line 1; moved ahead of it\n", kConverted},
    {"a cue that starts while another shows ends that one", nullptr, "iso-8859-1", "windows-1252",
     "{10}{50}A\n{30}{60}B\n{60}{70}C\n", "{10}{30}A\n{30}{60}B\n{60}{70}C\n",
     "line 1: ends on frame 30, where the cue of line 2 starts (was 50)\n", kConverted},
    {"cues of one start frame become one", nullptr, "iso-8859-1", "windows-1252",
     "{10}{20}A\n{10}{30}B\n{40}{50}C\n{10}{15}D\n", "{10}{30}A B D\n{40}{50}C\n",
     "line 4: starts before the cue of line 3; moved ahead of it\n"
     "line 2: starts on frame 10 like the cue of line 1; joined to it\n"
     "line 4: starts on frame 10 like the cue of line 1; joined to it\n",
     kConverted},
    {"cues at frame 0 and below are dropped", nullptr, "iso-8859-1", "windows-1252",
     "{0}{10}Zero\n{-5}{3}Below\n{5}{9}Kept\n", "{5}{9}Kept\n",
     "line 1: cue at frame 0 dropped: the overlay's frames begin at 1\n"
     "line 2: cue at frame -5 dropped: the overlay's frames begin at 1\n",
     kConvertedWithLosses},
    {"lines that are no cues are passed over", nullptr, "iso-8859-1", "windows-1252",
     "# comment\n\n{x}{20}Bad\n{10}{20}Good\n", "{10}{20}Good\n",
     "line 1: not a cue line; passed over\nline 3: no {start}{end} frames; line dropped\n",
     kConvertedWithLosses},
    {"SubRip times with a frame rate line in the text are still SubRip", "25", "iso-8859-1", "windows-1252",
     "00:00:00,000 --> 00:00:00,040\n{1}{1}25\n", "{1}{2}{1}{1}25\n",
     "times become frames at 25 fps\n", kConverted},
};

TEST(Subconv, SmallInputsGiveTheirExpectedBytesAndReport) {
  for (const ConversionCase& c : kConversions) {
    SCOPED_TRACE(c.what);
    ConvertOptions options{{0, 0}, FindCodePage(c.codepage), FindCodePage(c.input_codepage)};
    if (c.fps) options.fps = Rate(c.fps);
    std::string output, report;
    EXPECT_EQ(c.status, ConvertSubtitles(c.input, options, output, report));
    EXPECT_EQ(c.output, output);
    EXPECT_EQ(c.report, report);
  }
}

TEST(Subconv, CommandLineWritesTheFileAndGivesTheStatus) {
  ScopedTempDir dir;
  const std::string srt = dir.Write("in.srt", "1\n00:00:01,000 --> 00:00:02,000\nPchn\xC4\x85\xC4\x87\n");
  const std::string sub = dir.Write("in.sub", "{10}{20}\xC5\x81\xC3\xB3\x64\xC5\xBA\n");
  const std::string out = dir.File("out.bis");
  const std::string missing = dir.File("missing.srt");
  const std::string nowhere = dir.File("no-such-dir/out.bis");
  struct Case {
    std::vector<const char*> args;
    int status;
    std::string written;   // what OUT holds afterwards
    std::string message;   // a part of the messages
  };
  const Case cases[] = {
      {{"--fps", "25", "--codepage", "cp1250", srt.c_str(), out.c_str()}, 0, "{26}{51}Pchn\xB9\xE6\n",
       "times become frames at 25 fps\n"},
      {{"--fps", "25", srt.c_str(), out.c_str()}, 1, "{26}{51}Pchn??\n", "U+0105 is not in iso-8859-1"},
      {{sub.c_str(), out.c_str(), "--codepage", "iso-8859-2"}, 0, "{10}{20}\xA3\xF3\x64\xBC\n", "UTF-8"},
      {{srt.c_str(), out.c_str()}, 2, "", "a SubRip file needs --fps"},
      {{"--fps", "25", missing.c_str(), out.c_str()}, 2, "", "missing.srt cannot be read"},
      {{"--fps", "25", srt.c_str(), nowhere.c_str()}, 2, "", "out.bis cannot be written"},
      {{"--fps", "fast", srt.c_str(), out.c_str()}, 2, "", "--fps fast is no frame rate"},
      {{"--codepage", "utf-8", srt.c_str(), out.c_str()}, 2, "", "unknown code page utf-8"},
      {{"--frames", srt.c_str(), out.c_str()}, 2, "", "subconv: unknown option --frames"},
      {{srt.c_str()}, 2, "", "subconv: OUT is required"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    remove(out.c_str());
    std::string standard_output, messages;
    EXPECT_EQ(c.status, RunSubconv(static_cast<int>(c.args.size()), c.args.data(), standard_output, messages));
    EXPECT_NE(std::string::npos, messages.find(c.message)) << messages;
    EXPECT_EQ(c.written, ReadFileBytes(out));
  }
}

// A conversion that fails to write leaves the old output whole, and the
// input is never the output.
TEST(Subconv, NoFileThatExistedIsLostOrCut) {
  ScopedTempDir dir;
  const std::string subrip = "1\n00:00:01,000 --> 00:00:02,000\nHello\n";
  const std::string srt = dir.Write("in.srt", subrip);
  const std::string old_output = dir.Write("old.bis", "{1}{2}old\n");
  FileIo failing = PlatformFileIo();
  failing.write = [](FILE*, const char*, size_t) { return false; };
  const struct {
    std::string out;
    const FileIo* io;
    std::string message;
  } cases[] = {
      {srt, nullptr, "subconv: " + srt + " is both the input and the output; nothing written\n"},
      {old_output, &failing, "subconv: " + old_output + " cannot be written"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const char* const args[] = {"--fps", "25", srt.c_str(), c.out.c_str()};
    std::string standard_output, messages;
    SetFileIoForTesting(c.io);
    EXPECT_EQ(2, RunSubconv(4, args, standard_output, messages));
    SetFileIoForTesting(nullptr);
    EXPECT_NE(std::string::npos, messages.find(c.message)) << messages;
    EXPECT_EQ(subrip, ReadFileBytes(srt));
    EXPECT_EQ("{1}{2}old\n", ReadFileBytes(old_output));
  }
}

}  // namespace
