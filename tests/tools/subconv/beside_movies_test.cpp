// subconv --beside DIR: each subtitle file becomes the one of its movie in
// DIR, at that movie's own rate, and every input it can't place refuses
// the run before anything is written. Also --font, whose recorded page is
// the one the text is written in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_movies.h"
#include "tests/support/test_support.h"
#include "tools/common/io/file_platform.h"
#include "tools/subconv/subconv.h"
#include "tools/subfont/subfont.h"

using namespace zamo;
using namespace zamo::subconv;

namespace {

// One cue from 1 s to 2 s, "Pchnąć" in UTF-8: Polish, which windows-1250
// writes as "Pchn\xB9\xE6".
const char kPolish[] = "1\n00:00:01,000 --> 00:00:02,000\nPchn\xC4\x85\xC4\x87\n";
// The letters are bytes C4 85 and C4 87 in the UTF-8 input and the single bytes B9 and E6 here. A
// case expecting another page spells out its own text: in iso-8859-2 the first letter is B1 and
// the second stays E6, and in iso-8859-1, which has neither, they become plain "ac".
const char kPolishText[] = "Pchn\xB9\xE6\n";

// The movies of the folder, each of another rate, named in the letter cases a game's discs use.
struct FolderMovie {
  const char* name;
  // Has to be a row FindTestMovie knows, because the test dereferences what it returns at once.
  const char* row;     // of the test movies
  const char* frames;  // where 1 s to 2 s falls at its rate
};
// The order counts: the test keeps each movie's bytes at the same index as here and picks the
// Credits movie as number 2. Frames count from one, so a time becomes seconds times rate, rounded
// to a whole frame, plus one. At 15 fps 1 s and 2 s give 16 and 31; at 23.976 fps they fall at
// 23.976 and 47.952, so 24 + 1 = 25 and 48 + 1 = 49.
const FolderMovie kMovies[] = {
    {"Movies/INTRO.BIK", "ffv1-15fps.mkv", "{16}{31}"},
    {"Movies/end.bik", "ffv1-23.976fps-silent.mkv", "{25}{49}"},
    {"Movies/Credits.Bik", "ffv1-25fps.mkv", "{26}{51}"},
    {"Movies/logo.bik", "ffv1-29.97fps.mkv", "{31}{61}"},
};

// One run of subconv in a fresh folder: what it is given, and the status, files and messages it
// must leave.
struct BesideCase {
  const char* what;
  // Only the first argument is looked at to decide this, so a case that brings its own font has to
  // put "--font" first. The list may not be empty.
  std::vector<std::string> args;  // after "--font pl.ttf", unless they begin with "--font"
  // 0 is a plain success, 1 means the output was written but with a warning, and 2 is a refusal,
  // for which the test also checks that no directory "out" appeared.
  int status;
  // Each file expected afterwards and its bytes; "" for one that must not be there.
  std::vector<std::pair<std::string, std::string>> files;
  std::string messages;  // a part of them, or with `whole` all of them
  // True compares the messages exactly, so a refusal that said anything more would fail; false
  // suits runs that report further lines around the part given.
  bool whole;
};

// Expected output names follow the movie's own spelling with only the last letter turned into a
// small s: INTRO.BIK gives INTRO.BIs and Credits.Bik gives Credits.Bis. The exception is end.bik,
// beside which the test puts an end.BIS; that existing file is the one replaced, so no second
// end.bis is expected.
std::vector<BesideCase> BesideCases() {
  // The same bytes the test writes to Movies/end.BIS before each run. Finding them afterwards
  // shows that a refused run left the earlier file alone.
  const std::string old = "{1}{2}old\n";
  std::vector<BesideCase> cases = {
      {"four movies of four rates, each written at its own, the old file of another letter case replaced",
       {"--beside", "Movies", "subs/intro.pl.srt", "subs/end.pl.srt", "subs/credits.pl.srt", "subs/logo.pl.srt"},
       0,
       {{"Movies/INTRO.BIs", std::string("{16}{31}") + kPolishText},
        {"Movies/end.BIS", std::string("{25}{49}") + kPolishText},
        {"Movies/Credits.Bis", std::string("{26}{51}") + kPolishText},
        {"Movies/logo.bis", std::string("{31}{61}") + kPolishText}},
       "code page windows-1250 from pl.ttf\nsubs/intro.pl.srt -> Movies/INTRO.BIs:\nframe rate 15/1 (15 fps) from "
       "Movies/INTRO.BIK\n",
       false},
      {"DIR ending in a separator",
       {"--beside", "Movies/", "subs/logo.pl.srt"},
       0,
       {{"Movies/logo.bis", std::string("{31}{61}") + kPolishText}},
       "subs/logo.pl.srt -> Movies/logo.bis:\nframe rate 30000/1001 (29.97 fps) from Movies/logo.bik\n",
       false},
      {"no movie of the input's name",
       {"--beside", "Movies", "subs/intro.pl.srt", "subs/outro.pl.srt"},
       2,
       {{"Movies/INTRO.BIs", ""}},
       "subconv: --beside Movies: no movie Movies/outro.bik for subs/outro.pl.srt (its movie is named as it is up to "
       "its first dot); nothing written\n",
       true},
      {"two inputs for one movie",
       {"--beside", "Movies", "subs/intro.pl.srt", "subs/end.pl.srt", "subs/INTRO.ru.srt"},
       2,
       {{"Movies/INTRO.BIs", ""}, {"Movies/end.BIS", old}},
       "subconv: subs/intro.pl.srt and subs/INTRO.ru.srt are both for the movie Movies/INTRO.BIK, which has one "
       "subtitle file; convert one of them; nothing written\n",
       true},
      {"an input that is the output",
       {"--beside", "Movies", "subs/logo.pl.srt", "Movies/end.BIS"},
       2,
       {{"Movies/logo.bis", ""}, {"Movies/end.BIS", old}},
       "subconv: Movies/end.BIS is both the input and the output; nothing written\n",
       true},
      {"a movie among the inputs",
       {"--beside", "Movies", "Movies/logo.bik", "subs/logo.pl.srt"},
       2,
       {{"Movies/logo.bis", ""}},
       "subconv: Movies/logo.bik is a movie, not a subtitle file: --beside DIR finds each IN's movie in DIR, so name "
       "the subtitle files alone; nothing written\n",
       true},
      {"--beside with --fps-of",
       {"--fps-of", "Movies/logo.bik", "--beside", "Movies", "subs/logo.pl.srt"},
       2,
       {{"Movies/logo.bis", ""}},
       "subconv: --beside takes no --fps-of: each IN takes its own movie's rate; see subconv --help\n",
       true},
      {"--beside with --out-dir",
       {"--beside", "Movies", "--out-dir", "out", "subs/logo.pl.srt"},
       2,
       {{"Movies/logo.bis", ""}, {"out/logo.bis", ""}},
       "subconv: --beside takes no --out-dir: each output goes beside its movie; see subconv --help\n",
       true},
      {"--beside with --fps",
       {"--fps", "25", "--beside", "Movies", "subs/logo.pl.srt"},
       2,
       {{"Movies/logo.bis", ""}},
       "subconv: --beside takes no --fps: each IN takes its own movie's rate; see subconv --help\n",
       true},
      // What a pattern of movies given to --fps-of becomes, as the shell or the C runtime expands it.
      {"a pattern of movies to --fps-of, the rest taken for inputs",
       {"--fps-of", "Movies/Credits.Bik", "Movies/end.bik", "Movies/INTRO.BIK", "--out-dir", "out", "subs/end.pl.srt",
        "subs/intro.pl.srt"},
       2,
       {{"out/end.pl.bis", ""}, {"out/intro.pl.bis", ""}},
       "subconv: Movies/end.bik is a movie, not a subtitle file: --fps-of takes one movie, whose rate every IN takes "
       "(a pattern names every movie it matches); to convert each IN at its own movie's rate, name the movies' "
       "directory with --beside DIR; nothing written\nsubconv: Movies/INTRO.BIK is a movie, not a subtitle file",
       false},
      {"the same as IN OUT",
       {"--fps-of", "Movies/Credits.Bik", "Movies/end.bik", "subs/end.pl.srt", "out.bis"},
       2,
       {{"out.bis", ""}},
       "subconv: Movies/end.bik is a movie, not a subtitle file",
       false},
      {"--fps-of twice",
       {"--fps-of", "Movies/end.bik", "--fps-of", "Movies/logo.bik", "--out-dir", "out", "subs/end.pl.srt"},
       2,
       {{"out/end.pl.bis", ""}},
       "subconv: --fps-of is given 2 times: it names the one movie whose frame rate every IN takes; to take each "
       "IN's rate from its own movie, use --beside DIR; see subconv --help\n",
       true},
      {"a --codepage other than the font's: written in it, and warned of",
       {"--codepage", "iso-8859-2", "--beside", "Movies", "subs/logo.pl.srt"},
       1,
       {{"Movies/logo.bis", "{31}{61}Pchn\xB1\xE6\n"}},
       "pl.ttf was made by subfont for windows-1250, but --codepage iso-8859-2 was given: the overlay draws each "
       "byte of the text as the windows-1250 character of that code, so text in iso-8859-2 shows other letters; "
       "leave out --codepage (windows-1250 is then taken from the font), or make the font with subfont --codepage "
       "iso-8859-2\n",
       false},
      {"a font without a record: iso-8859-1, whose lack the report names",
       {"--font", "plain.ttf", "--beside", "Movies", "subs/logo.pl.srt"},
       0,
       {{"Movies/logo.bis", "{31}{61}Pchnac\n"}},
       "the text is Central European, which iso-8859-1 lacks: --codepage windows-1250 keeps it",
       false},
      {"a font that is none",
       {"--font", "subs/logo.pl.srt", "--fps", "25", "subs/logo.pl.srt", "out.bis"},
       2,
       {{"out.bis", ""}},
       "subconv: --font subs/logo.pl.srt: not a font FreeType opens\n",
       true},
      {"a font that is missing",
       {"--font", "missing.ttf", "--fps", "25", "subs/logo.pl.srt", "out.bis"},
       2,
       {{"out.bis", ""}},
       "subconv: --font missing.ttf cannot be read",
       false},
      {"the font as OUT",
       {"--fps", "25", "subs/logo.pl.srt", "pl.ttf"},
       2,
       {},
       "subconv: pl.ttf is both the input and the output; nothing written\n",
       true},
  };
  // Two movies of one name where the directory tells letter case apart: the
  // overlay, on Windows, could open either.
  if (!kPlatformFoldsNameCase)
    cases.push_back({"two movies of the input's name",
                     {"--beside", "Movies", "subs/logo.pl.srt", "subs/credits.pl.srt"},
                     2,
                     {{"Movies/logo.bis", ""}, {"Movies/Credits.Bis", ""}},
                     "subconv: --beside Movies: subs/credits.pl.srt could be for Movies/CREDITS.BIK and "
                     "Movies/Credits.Bik, whose names differ in letter case alone; rename one; nothing written\n",
                     true});
  return cases;
}

// The movies and the font are made once and kept as bytes, then each case gets its own folder
// filled from them, so no case can pass on a file that an earlier one wrote.
TEST(SubconvBeside, EachInputTakesItsMoviesRateAndNameOrTheRunIsRefused) {
  ZAMO_SKIP_WITHOUT_TEST_MOVIES();
  ScopedTempDir made;
  std::vector<std::string> movies;
  for (const FolderMovie& m : kMovies) {
    std::string path, error;
    ASSERT_TRUE(MakeTestMovie(*FindTestMovie(m.row), made.path(), path, error)) << error;
    movies.push_back(ReadFileBytes(path));
  }
  std::string font_out, font_err;
  const std::string committed = CommittedFontPath(), polish_font = made.File("pl.ttf");
  // The arguments start at the first option, without a program name, as they do for RunSubconv
  // below. This run records windows-1250 in pl.ttf, which is where the cases without --codepage
  // get their page.
  const char* subfont[] = {"--codepage", "windows-1250", committed.c_str(), polish_font.c_str()};
  ASSERT_EQ(subfont::RunSubfont(4, subfont, font_out, font_err), 0) << font_err;
  const std::string polish_font_bytes = ReadFileBytes(polish_font);

  for (const BesideCase& c : BesideCases()) {
    SCOPED_TRACE(c.what);
    // The paths from here on are relative, in the setup as in the arguments, so this folder has to
    // be the current directory until the case ends.
    ScopedTempDir dir(true);
    ASSERT_TRUE(PlatformMakeDirectory("Movies"));
    ASSERT_TRUE(PlatformMakeDirectory("subs"));
    for (size_t i = 0; i < movies.size(); ++i) dir.Write(kMovies[i].name, movies[i]);
    // Matched by the case's title, so the two texts must stay the same. The extra file has the
    // bytes of Credits.Bik, leaving the name as the only thing in doubt. Where names fold, it
    // would just overwrite that movie.
    if (!kPlatformFoldsNameCase && c.what == std::string("two movies of the input's name"))
      dir.Write("Movies/CREDITS.BIK", movies[2]);
    // Its extension differs in letter case from the end.bis that end.bik would otherwise give,
    // which makes the first case prove that the old file is found and replaced.
    dir.Write("Movies/end.BIS", "{1}{2}old\n");
    // All five hold the same cue, so outputs differ only by rate and code page. The two intro
    // files also differ after the first dot, which keeps them apart where names fold.
    for (const char* name : {"intro.pl.srt", "end.pl.srt", "credits.pl.srt", "logo.pl.srt", "INTRO.ru.srt"})
      dir.Write(std::string("subs/") + name, kPolish);
    dir.Write("pl.ttf", polish_font_bytes);
    // The committed font, not passed through the subfont run above, serves as the one without a
    // recorded page.
    dir.CopyFont();
    ASSERT_EQ(0, rename("subfont.ttf", "plain.ttf"));
    std::vector<std::string> args = c.args;
    if (args[0] != "--font") args.insert(args.begin(), {"--font", "pl.ttf"});
    std::vector<const char*> argv;
    // These point into the strings of args, which must not change from here until RunSubconv
    // returns.
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    std::string standard_output, messages;
    // A wrong status does not end the case, so the messages and files are still checked and
    // reported with it.
    EXPECT_EQ(c.status, RunSubconv(int(argv.size()), argv.data(), standard_output, messages)) << messages;
    if (c.whole) {
      EXPECT_EQ(c.messages, messages);
    } else {
      EXPECT_NE(std::string::npos, messages.find(c.messages)) << messages;
    }
    // A file that must be absent is expected as "", which relies on ReadFileBytes giving an empty
    // string for a missing one.
    for (const auto& [name, bytes] : c.files) EXPECT_EQ(bytes, ReadFileBytes(name)) << name;
    // A refusal writes nothing and makes no directory.
    if (c.status == 2) {
      // The setup never makes "out", so it could only come from the run, as in the cases that pass
      // --out-dir out and are refused.
      EXPECT_FALSE(PlatformIsDirectory("out"));
    }
  }
}

}  // namespace
