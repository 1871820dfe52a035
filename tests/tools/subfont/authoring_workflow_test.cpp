// The authoring workflow for a language outside ISO 8859-1, as
// docs/translating.md gives it: a Polish SubRip file through subconv, the
// committed font through subfont, and the overlay playing the result.
#include <gtest/gtest.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "overlay/src/layout.h"
#include "overlay/src/lifecycle.h"
#include "overlay/src/video_library.h"
#include "tests/support/font_reference.h"
#include "tests/support/test_support.h"
#include "tools/common/text/code_pages.h"
#include "tools/subcheck/subcheck.h"
#include "tools/subcheck/subcheck_internal.h"
#include "tools/subconv/subconv.h"
#include "tools/subfont/subfont.h"

using namespace zamo;
using namespace zamo::subcheck;
using namespace zamo::subconv;
using namespace zamo::overlay;
using namespace zamo::subfont;

namespace {

// UTF-8 with a byte-order mark and CRLF line ends, as editors save it.
const char kPolishSubrip[] =
    "\xEF\xBB\xBF"
    "1\r\n"
    "00:00:01,000 --> 00:00:04,000\r\n"
    "<i>Pchnąć w tę łódź jeża lub ośm skrzyń fig.</i>\r\n"
    "Zażółć gęślą jaźń! Źle śpią żółwie, łkając nad ćmą i ŚWIĘTĄ ŁĄKĄ.\r\n"
    "\r\n";
const char32_t kPolishText[] =
    U"Pchnąć w tę łódź jeża lub ośm skrzyń fig. Zażółć gęślą jaźń! Źle śpią żółwie, łkając nad ćmą i ŚWIĘTĄ ŁĄKĄ.";
const uint32_t kCueFrame = 26;  // 1.000 s at 25 fps
const uint32_t kWidth = 1280, kHeight = 720;

TEST(AuthoringWorkflow, PolishSubripAndARemappedFontShowThePolishLetters) {
  ScopedTempDir dir;
  const std::string srt = dir.Write("intro.srt", kPolishSubrip);
  const std::string movie = dir.Write("intro.bik", "movie");
  const std::string cues = dir.File("intro.bis");
  const std::string font = dir.File("subfont.ttf");
  const std::string committed = CommittedFontPath();

  std::string standard_output, messages;
  const char* const subconv[] = {"--fps", "25", "--codepage", "windows-1250", srt.c_str(), cues.c_str()};
  ASSERT_EQ(0, RunSubconv(6, subconv, standard_output, messages)) << messages;
  const char* const subfont[] = {"--codepage", "windows-1250", committed.c_str(), font.c_str()};
  ASSERT_EQ(0, RunSubfont(4, subfont, standard_output, messages)) << messages;

  // The overlay as the software drives it: open beside the movie, then a copy
  // on the cue's frame.
  OverlayState s = {};
  snprintf(s.font.font_path, sizeof s.font.font_path, "%s", font.c_str());
  OverlayOpen(s, movie.c_str());
  ASSERT_NE(nullptr, s.cues);
  ASSERT_EQ(1u, s.cues->count);
  uint32_t handle[8] = {};
  handle[kMovieFrameWordIndex] = kCueFrame;
  std::vector<uint8_t> drawn(size_t(kWidth) * 4 * kHeight, 0x55);
  OverlayCopy(s, handle, drawn.data(), kWidth * 4, kHeight);
  ASSERT_EQ(1u, s.active_cue);

  // What the overlay wrapped, read back as the characters the bytes stand for.
  const CodePage& page = *FindCodePage("windows-1250");
  std::vector<std::u32string> lines;
  std::u32string joined;
  for (const char* line : s.lines->lines) {
    std::u32string text;
    for (const char* c = line; *c; ++c) text += page.to_unicode[uint8_t(*c)];
    if (text.empty()) continue;
    lines.push_back(text);
    joined += (joined.empty() ? U"" : U" ") + text;
  }
  const uint16_t display_width = s.layout.display_width;
  OverlayClose(s);
  EXPECT_EQ(2u, lines.size());
  EXPECT_TRUE(joined == kPolishText) << "the cue's text did not survive the conversion";

  EXPECT_EQ("", DescribeDifference(drawn, DrawReference(lines, kWidth, kHeight, display_width), kWidth));

  // The band, as docs/translating.md shows it.
  const uint32_t top = BandFirstRow(kHeight) - 8;
  const std::vector<uint8_t> band(drawn.begin() + size_t(top) * kWidth * 4, drawn.end());
  EXPECT_EQ("", CompareWithReference("polish-windows-1250-1280x720-32bpp.png",
                                     DestinationToRgb(band.data(), kWidth, kHeight - top, kWidth * 4, 4), kWidth,
                                     kHeight - top));
}

// A frame-based file with everything subconv mends, and one cue too long for
// three lines, which no conversion can mend.
const char kMessyFrameFile[] =
    "\xEF\xBB\xBF{1}{1}25\r\n"
    "  {26}{100}{y:i}Gdzie idziesz?|Do domu.\r\n"
    "{50}{120}Czekaj na mnie!\r\n"
    "{150}{200}Jutro.\r\n"
    "{150}{180}Może.\r\n"
    "{0}{20}Napisy: zespół\r\n"
    "{300}{400}"
    "Bardzo długa kwestia, która nie zmieści się w trzech wierszach, bo ciągnie się i ciągnie, "
    "a bohater mówi dalej o łódkach, jeżach, skrzyniach fig, żółwiach i łąkach, aż widz zaśnie "
    "przed ekranem, zanim skończy się to zdanie, którego końca nikt już nie pamięta, "
    "bo zaczęło się dawno temu, w zupełnie innej scenie.\r\n";

TEST(AuthoringWorkflow, SubcheckWarnsOnlyAboutWhatSubconvCannotFix) {
  ScopedTempDir dir;
  const std::string input = dir.Write("messy.sub", kMessyFrameFile);
  const std::string cues = dir.File("messy.bis");
  const std::string font = dir.File("subfont.ttf");
  const std::string committed = CommittedFontPath();

  std::string standard_output, messages;
  const char* const subconv[] = {"--codepage", "windows-1250", input.c_str(), cues.c_str()};
  ASSERT_EQ(0, RunSubconv(4, subconv, standard_output, messages)) << messages;  // the cue at frame 0 starts on frame 1
  const char* const subfont[] = {"--codepage", "windows-1250", committed.c_str(), font.c_str()};
  ASSERT_EQ(0, RunSubfont(4, subfont, standard_output, messages)) << messages;

  const char* const subcheck[] = {"subcheck", "--json",     "--codepage", "windows-1250",
                                  "--font",   font.c_str(), cues.c_str()};
  std::string out, err;
  EXPECT_EQ(int(kExitFindings), RunSubcheck(7, subcheck, &out, &err)) << err;
  for (int kind = 0; kind < kFindingKindCount; ++kind) {
    const char* name = FindingKindName(static_cast<FindingKind>(kind));
    SCOPED_TRACE(name);
    const bool expected = strcmp(name, "text-dropped") == 0;
    EXPECT_EQ(expected, out.find(std::string("\"") + name + "\"") != std::string::npos) << out;
  }
}

// Russian text saved in windows-1251, checked without --codepage as the
// overlay would show it: clean with the font subfont made for the page, which
// says what page it is for; with the Latin font in its place, each cue names
// the letters drawn as others. CheckSubtitleFile is zamocheck's check.
TEST(AuthoringWorkflow, RussianTextIsCleanWithItsFontAndWarnsWithTheLatinOne) {
  ScopedTempDir dir;
  const std::string cues =
      dir.Write("russian.bis",
                "{10}{80}\xC3\xEE\xE2\xEE\xF0\xE8\xF8\xFC, \xF2\xFB \xE2\xE8\xE4\xE5\xEB?\n"
                "{100}{170}\xC4\xE0, \xF3 \xF1\xF2\xE0\xF0\xEE\xE9 \xEC\xE5\xEB\xFC\xED\xE8\xF6\xFB.\n");
  const std::string russian = dir.File("russian.ttf"), latin = CommittedFontPath();
  std::string standard_output, messages;
  const char* const subfont[] = {"--codepage", "windows-1251", latin.c_str(), russian.c_str()};
  ASSERT_EQ(0, RunSubfont(4, subfont, standard_output, messages)) << messages;

  for (const std::string& font : {russian, latin}) {
    SCOPED_TRACE(font);
    const bool clean = font == russian;
    std::string out, err;
    const char* const subcheck[] = {"subcheck", "--font", font.c_str(), "--fps", "25", cues.c_str()};
    EXPECT_EQ(clean ? int(kExitClean) : int(kExitFindings), RunSubcheck(6, subcheck, &out, &err)) << out << err;
    EXPECT_EQ(clean, out.find(": warning: ") == std::string::npos) << out;
    SubtitleCheck check = {};
    check.io = &PlatformFileIo();
    check.font_path = font;
    check.path = cues;
    check.geometry = BufferGeometry(kDefaultBufferWidth, kDefaultBufferHeight, kDefaultBufferBits, false, false);
    SubtitleCheckResult result;
    std::string error;
    ASSERT_TRUE(CheckSubtitleFile(check, &result, &error)) << error;
    EXPECT_EQ(clean, result.findings.empty());
    if (clean) continue;
    // Read as windows-1251, the Latin font draws Ã where the text means Г.
    const char* const as_russian[] = {"subcheck", "--font",     font.c_str(),   "--fps",
                                      "25",       "--codepage", "windows-1251", cues.c_str()};
    out.clear();
    EXPECT_EQ(int(kExitFindings), RunSubcheck(8, as_russian, &out, &err));
    EXPECT_NE(std::string::npos, out.find("cue 1: the font draws \xC3\x83 where the text means \xD0\x93")) << out;
  }
}

}  // namespace
