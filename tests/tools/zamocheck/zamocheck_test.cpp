// zamocheck on folders of the stand-in software's kind, made by the PE
// writer: one table of variants with their findings, verdicts and exit
// statuses; the places it names against the ones the patcher really
// changes; a read that fails; the JSON document.
#include "tools/zamocheck/zamocheck.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "patcher/patch_file.h"
#include "patcher/patch_scan.h"
#include "tests/support/pe_writer.h"
#include "tests/support/test_movies.h"
#include "tests/support/test_support.h"
#include "tools/common/cli/tool_entry.h"
#include "tools/common/io/file_io.h"
#include "tools/common/io/read_file.h"
#include "tools/subcheck/subcheck.h"
#include "tools/subcheck/subcheck_engine.h"
#include "tools/subconv/subconv.h"
#include "tools/subfont/subfont.h"
#include "tools/zamocheck/zamocheck_internal.h"
#include "tools/zamopreview/preview_facts.h"
#include "tools/zamopreview/preview_pipeline.h"
#include "tools/zamopreview/warnings.h"

using namespace zamo;
using namespace zamo::zamocheck;
using namespace zamo::patcher;

namespace {

// Overlay() imports these and Freetype() exports them, so the two fit together in the complete
// folder. The "6 from freetype6.dll" in the report test is the length of this list.
const std::vector<std::string> kFreetypeNames = {"FT_Done_Face", "FT_Done_FreeType", "FT_Init_FreeType",
                                                 "FT_Load_Char", "FT_New_Face",      "FT_Set_Pixel_Sizes"};
// Holds the letters the patch looks for, but as program data and not as an import name, which is
// what the warnings are about.
const char kDataString[] = "Bink Video Player 1.9";

// What the test puts into the software's directory; an empty text is a file
// that isn't there.
struct Folder {
  // The program and the three DLLs are given as whole file images, which Place() writes under
  // their fixed names; a variant removes a file by clearing its text.
  std::string program;  // game.exe
  std::string library, overlay, freetype;
  // False leaves subfont.ttf out, and font_page then has no effect.
  bool font;
  const char* font_page;                      // the page subfont makes the font for; null: the committed font
  std::map<std::string, std::string> files;   // further files by relative path
  std::vector<std::string> empty_files;       // files of no bytes, by relative path
  std::map<std::string, std::string> movies;  // movies made by ffmpeg: relative path, row of kTestMovies
};

// KERNEL32.dll comes first so that the program also has an import that has nothing to do with the
// video library. A patched program is made by giving the patched DLL name and function names.
PeContents Program(std::vector<std::string> video_functions, const char* dll = "binkw32.dll") {
  PeContents contents = {};
  contents.imports = {{"KERNEL32.dll", {"ExitProcess", "GetModuleHandleA"}}, {dll, video_functions}};
  return contents;
}

// The name goes into the export directory; the file's own name on the disk is chosen by Place().
std::string Dll(const char* name, std::vector<std::string> exports) {
  PeContents contents = {};
  contents.dll = true;
  contents.export_dll = name;
  contents.exports = exports;
  return WritePe(contents);
}

std::string Library(std::vector<std::string> exports) { return Dll("binkw32.dll", exports); }

// Imports the video functions under their old names and exports the same list under the patched
// ones, so it can stand between the program and the library. The report test counts 41 of them.
std::string Overlay() {
  PeContents contents = {};
  contents.dll = true;
  contents.imports = {
      {"binkw32.dll", ListNames("Bink")}, {"freetype6.dll", kFreetypeNames}, {"KERNEL32.dll", {"Sleep"}}};
  contents.export_dll = "zamow32.dll";
  contents.exports = ListNames("Zamo");
  return WritePe(contents);
}

std::string Freetype(std::vector<std::string> exports) { return Dll("freetype6.dll", exports); }

// The name must be in the list: erasing at end(), which find() returns when there is no match, is
// undefined.
std::vector<std::string> Without(std::vector<std::string> names, const std::string& name) {
  names.erase(std::find(names.begin(), names.end(), name));
  return names;
}

// The starting point that variants change. The "movies" are just five letters of text, so they
// have names but no frame rate or length. END.BIK has no subtitle file, and the folder still
// passes with status 0, because one movie with subtitles is enough for the verdict "with
// subtitles".
Folder CompleteFolder() {
  Folder folder = {};
  folder.program = WritePe(Program({"_BinkClose@4", "_BinkCopyToBuffer@28", "_BinkOpen@8", "_BinkSetVolume@8"}));
  folder.library = Library(ListNames("Bink"));
  folder.overlay = Overlay();
  folder.freetype = Freetype(kFreetypeNames);
  folder.font = true;
  folder.files["intro.bik"] = "movie";
  folder.files["intro.bis"] = "{1}{50}Where are you going?\n";
  // A subfolder and capital letters, so that the search has to go down and to match the extension
  // without regard to case.
  folder.files["Movies/END.BIK"] = "movie";
  return folder;
}

struct RunResult {
  ExitStatus status;
  std::string out, err;
};

// Runs the tool in the same process with the given file access, so tests can make reads fail. The
// argv pointers lead into args, which is held by value and outlives the call.
RunResult RunTool(const ZamocheckIo& io, std::vector<std::string> args) {
  std::vector<const char*> argv = {"zamocheck"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  RunResult result;
  result.status = RunZamocheck(io, static_cast<int>(argv.size()), argv.data(), &result.out, &result.err);
  return result;
}

// Returns void because the ASSERT macros need it. A failed one leaves this function but not the
// calling test.
void Place(const ScopedTempDir& dir, const Folder& folder) {
  auto put = [&](const std::string& name, const std::string& bytes) {
    // Empty text means "no such file", which is why files that really have no bytes are listed
    // apart, in empty_files.
    if (bytes.empty()) return;
    size_t slash = name.rfind('/');
    // Makes the folders above the file first: for "Movies/END.BIK" that is "Movies".
    if (slash != std::string::npos) std::filesystem::create_directories(dir.File(name.substr(0, slash)));
    dir.Write(name, bytes);
  };
  put("game.exe", folder.program);
  put("binkw32.dll", folder.library);
  put("zamow32.dll", folder.overlay);
  put("freetype6.dll", folder.freetype);
  if (folder.font) dir.CopyFont();
  // The font for the wanted page is made from the committed one and written over the copy just
  // placed, so this has to come after CopyFont().
  if (folder.font && folder.font_page) {
    std::string out, err;
    const std::string committed = CommittedFontPath(), font = dir.File("subfont.ttf");
    const char* subfont[] = {"--codepage", folder.font_page, committed.c_str(), font.c_str()};
    ASSERT_EQ(subfont::RunSubfont(4, subfont, out, err), 0) << err;
  }
  for (const auto& file : folder.files) put(file.first, file.second);
  for (const std::string& name : folder.empty_files) dir.Write(name, "");
  // Movies are made last, and under the name the variant chose. The row must exist in kTestMovies,
  // since the pointer found is used without a check.
  for (const auto& movie : folder.movies) {
    std::string path, error;
    ASSERT_TRUE(MakeTestMovie(*FindTestMovie(movie.second), dir.path(), path, error, movie.first)) << error;
  }
}

// The report's warning and error lines, without "zamocheck: ", and the
// temporary directory's path shown as "DIR".
std::vector<std::string> Problems(const std::string& out, const std::string& dir) {
  std::vector<std::string> found;
  for (std::string line : Lines(out)) {
    // A line can name the directory several times, as the suggested commands do, so the search
    // starts again after each replacement until none is left.
    for (size_t at; (at = line.find(dir)) != std::string::npos;) line.replace(at, dir.size(), "DIR");
    // rfind with position 0 can match just at the start, so this asks whether the line begins with
    // the prefix.
    if (line.rfind("zamocheck: error: ", 0) == 0 || line.rfind("zamocheck: warning: ", 0) == 0) {
      found.push_back(line.substr(strlen("zamocheck: ")));
    }
  }
  return found;
}

// The same spelling as in the report's "at file offset 0x1a4", so the text can be searched for
// directly.
std::string HexOffset(size_t offset) {
  char text[32];
  snprintf(text, sizeof text, "0x%zx", offset);
  return text;
}

// A program whose .rdata holds `count` data strings of the four letters.
std::string ProgramWithDataStrings(int count) {
  PeContents contents = Program({"_BinkOpen@8"});
  // The zero byte ends each string, so each is a separate piece of data with one match of its own.
  for (int i = 0; i < count; ++i) contents.data += std::string(kDataString) + '\0';
  return WritePe(contents);
}

// Left without the offset, since the variants that use it compare the start of each line and only
// count the matches.
const char kDataStringWarning[] = "warning: \"Bink\" at file offset ";

// One row of the table: a change to CompleteFolder() and what the report must then say.
struct Variant {
  const char* name;
  std::function<void(Folder&)> change;
  // 0 where nothing is wrong, 1 where there are warnings and no error, 2 where there is an error.
  int status;
  // Compared in full with the report's last line, so "once patched, ..." and the same words
  // without it are told apart.
  const char* verdict;
  // Each problem line's start; every such line must be there, and no other.
  std::vector<std::string> problems;
  std::vector<std::string> options = {};  // given before the directory
};

// Built anew on each call. Within a row, the problems stand in the order the report prints them,
// because CheckVariants() compares them one by one.
std::vector<Variant> Variants() {
  const std::string program_with_data = [] {
    PeContents contents = Program({"_BinkClose@4", "_BinkOpen@8"});
    // Two unprintable bytes come before the text, and the report shows them as dots: "..Bink Video
    // Player 1.". That quoted context stops before the final 9.
    contents.data = std::string("\x01\x02", 2) + kDataString + std::string(1, '\0');
    return WritePe(contents);
  }();
  // The first "Bink" in the file is the data string, because the writer puts .rdata ahead of
  // .idata, where the import names with the same letters stand.
  const size_t data_offset = program_with_data.find("Bink");

  // Several rows rest on one reporting rule: three lines of a kind are shown, then a count of the
  // rest. Five data strings give three lines and "2 more", 1000 give three and "997 more", and
  // three give no count line.
  return {
      {"complete folder", [](Folder&) {}, 0, "once patched, the software will start with subtitles", {}},
      {"program importing a name outside the 41",
       [](Folder& f) {
         // One name the overlay provides and one it does not: the error must name just the second.
         f.program = WritePe(Program({"_BinkOpen@8", "_BinkGetFrameBuffersInfo@8"}));
       },
       2,
       "once patched, the software will not start",
       {"error: the software imports _BinkGetFrameBuffersInfo@8, which zamow32.dll does not provide: patched, it "
        "would not start"}},
      {"program importing a function by number",
       [](Folder& f) {
         // An import by number has no letters that could be changed, so the check can't match it
         // with a name of the overlay and reports an error.
         f.program = WritePe(Program({"_BinkOpen@8", "#12"}));
       },
       2,
       "once patched, the software will not start",
       {"error: the software imports function number 12 of binkw32.dll by number"}},
      {"library lacking one of them",
       [](Folder& f) { f.library = Library(Without(ListNames("Bink"), "_BinkWait@4")); },
       2,
       "once patched, the software will not start",
       {"error: binkw32.dll does not export _BinkWait@4, which zamow32.dll imports: zamow32.dll will not load"}},
      {"FreeType lacking a function the overlay imports",
       [](Folder& f) { f.freetype = Freetype(Without(kFreetypeNames, "FT_Load_Char")); },
       2,
       "once patched, the software will not start",
       {"error: freetype6.dll does not export FT_Load_Char, which zamow32.dll imports"}},
      {"program with the four letters in a data string",
       [program_with_data](Folder& f) { f.program = program_with_data; },
       1,
       "once patched, the software will start, with the warnings above",
       {"warning: \"Bink\" at file offset " + HexOffset(data_offset) +
        " in section .rdata, outside the import names: the patch would change it to \"Zamo\" too: "
        "\"..Bink Video Player 1.\""}},
      {"program with three data strings: each one shown",
       [](Folder& f) { f.program = ProgramWithDataStrings(3); },
       1,
       "once patched, the software will start, with the warnings above",
       {kDataStringWarning, kDataStringWarning, kDataStringWarning}},
      {"program with five data strings: three shown, then a count of the rest",
       [](Folder& f) { f.program = ProgramWithDataStrings(5); },
       1,
       "once patched, the software will start, with the warnings above",
       {kDataStringWarning, kDataStringWarning, kDataStringWarning, "warning: ... and 2 more like it"}},
      {"program with 1000 data strings",
       [](Folder& f) { f.program = ProgramWithDataStrings(1000); },
       1,
       "once patched, the software will start, with the warnings above",
       {kDataStringWarning, kDataStringWarning, kDataStringWarning, "warning: ... and 997 more like it"}},
      {"program importing five names outside the 41, and two by number: each kind counted on its own",
       [](Folder& f) {
         // Names and numbers are mixed to show that each kind has its own count. Names A, B and C
         // are shown, and D and E become "2 more", printed right after C. The numbers 3 and 4 stay
         // under the limit, so both are shown.
         f.program = WritePe(Program({"_BinkA@4", "#3", "_BinkB@4", "_BinkC@4", "#4", "_BinkD@4", "_BinkE@4"}));
       },
       2,
       "once patched, the software will not start",
       {"error: the software imports _BinkA@4, which zamow32.dll does not provide",
        "error: the software imports function number 3 of binkw32.dll by number",
        "error: the software imports _BinkB@4", "error: the software imports _BinkC@4", "error: ... and 2 more like it",
        "error: the software imports function number 4 of binkw32.dll by number"}},
      {"program with 3000 empty sections, its headers longer than a page",
       [](Folder& f) {
         PeContents contents = Program({"_BinkClose@4", "_BinkOpen@8"});
         // A section table entry has 40 bytes, so 3000 of them make 120000 bytes of headers, far
         // beyond a page of 4096. The import tables must still be found.
         contents.empty_sections = 3000;
         f.program = WritePe(contents);
       },
       0,
       "once patched, the software will start with subtitles",
       {}},
      {"patched program",
       [](Folder& f) {
         // The names as the patch leaves them: four letters replaced in "binkw32.dll" give
         // "Zamow32.dll". The file on the disk is zamow32.dll, so the match has to ignore letter
         // case. The verdict drops "once patched".
         f.program = WritePe(Program({"_ZamoClose@4", "_ZamoCopyToBuffer@28", "_ZamoOpen@8"}, "Zamow32.dll"));
       },
       0,
       "the software will start with subtitles",
       {}},
      {"patched program importing a name outside the 41",
       [](Folder& f) {
         // The same fault as in the unpatched program, but worded as what happens now and not as
         // what the patch would lead to.
         f.program = WritePe(Program({"_ZamoOpen@8", "_ZamoGetFrameBuffersInfo@8"}, "Zamow32.dll"));
       },
       2,
       "the software will not start",
       {"error: the software imports _ZamoGetFrameBuffersInfo@8, which zamow32.dll does not provide: it will not "
        "start"}},
      {"import of another DLL holding the four letters",
       [](Folder& f) {
         PeContents contents = Program({"_BinkOpen@8"});
         // The patch matches letters without regard to case and would rename this function too, to
         // a name mss32.dll is not expected to have. So the one place gives two findings: an error
         // for the import and a warning for the letters outside the video library's names.
         contents.imports.push_back({"mss32.dll", {"_AIL_set_bink_volume@8"}});
         f.program = WritePe(contents);
       },
       2,
       "once patched, the software will not start",
       {"error: the patch would change the software's import _AIL_set_bink_volume@8 of mss32.dll into "
        "_AIL_set_Zamo_volume@8: patched, it would not start",
        "warning: \"bink\" at file offset "}},
      {"no font",
       [](Folder& f) { f.font = false; },
       1,
       "once patched, the software will start, with the warnings above; no movie will show subtitles",
       {"warning: DIR/subfont.ttf: not found: the movies will play without subtitles"}},
      {"subtitle file with a warning",
       [](Folder& f) { f.files["intro.bis"] = "{50}{10}Too late\n"; },
       1,
       "once patched, the software will start, with the warnings above",
       {"warning: DIR/intro.bis: 1 warning from subcheck: 1 end-not-after-start (see it with: subcheck --font "
        "DIR/subfont.ttf DIR/intro.bis)"}},
      {"no subtitle file at all",
       [](Folder& f) { f.files.erase("intro.bis"); },
       1,
       "once patched, the software will start, with the warnings above; no movie will show subtitles",
       {"warning: none of the 2 movies has a subtitle file that shows a cue: no movie will show subtitles"}},
      {"one movie, no subtitle file",
       [](Folder& f) {
         // Replaces the whole map, so END.BIK is gone as well and the report speaks of "the one
         // movie".
         f.files = {{"intro.bik", "movie"}};
       },
       1,
       "once patched, the software will start, with the warnings above; no movie will show subtitles",
       {"warning: the one movie has no subtitle file that shows a cue, so it will play without subtitles"}},
      {"no movie at all",
       [](Folder& f) { f.files.clear(); },
       0,
       "once patched, the software will start; no movie will show subtitles",
       {}},
      {"an empty subtitle file",
       [](Folder& f) {
         f.files.erase("intro.bis");
         // Has to go through empty_files, since an empty text in files would be skipped by Place()
         // and leave no file at all.
         f.empty_files = {"intro.bis"};
       },
       1,
       "once patched, the software will start, with the warnings above; no movie will show subtitles",
       {"warning: DIR/intro.bis: no cue the overlay reads (see why with: subcheck --font DIR/subfont.ttf "
        "DIR/intro.bis): its movie will play without subtitles",
        "warning: none of the 2 movies"}},
      {"a subtitle file of blank lines",
       [](Folder& f) { f.files["intro.bis"] = "\n\n"; },
       1,
       "once patched, the software will start, with the warnings above; no movie will show subtitles",
       {"warning: DIR/intro.bis: no cue the overlay reads", "warning: none of the 2 movies"}},
      {"a subtitle file whose one cue is never shown",
       [](Folder& f) { f.files["intro.bis"] = "{0}{20}Too early\n"; },
       1,
       "once patched, the software will start, with the warnings above; no movie will show subtitles",
       {"warning: DIR/intro.bis: its one cue is never shown (see why with: subcheck --font DIR/subfont.ttf "
        "DIR/intro.bis): its movie will play without subtitles",
        "warning: none of the 2 movies"}},
      {"one movie with subtitles, one with an empty file",
       [](Folder& f) { f.empty_files = {"Movies/END.BIs"}; },
       1,
       "once patched, the software will start, with the warnings above",
       {"warning: DIR/Movies/END.BIs: no cue the overlay reads"}},
      {"an unconverted SubRip file beside the movie",
       [](Folder& f) {
         // The subtitle file is taken away so that the source is all the movie has. The expected
         // command gets its rate from the movie itself with --fps-of.
         f.files.erase("intro.bis");
         f.files["intro.srt"] = "1\n00:00:01,000 --> 00:00:02,000\nWhere are you going?\n";
       },
       1,
       "once patched, the software will start, with the warnings above; no movie will show subtitles",
       {"warning: DIR/intro.srt is not read by the overlay: make intro.bis with: subconv --fps-of DIR/intro.bik "
        "DIR/intro.srt DIR/intro.bis",
        "warning: none of the 2 movies"}},
      {"an unconverted WebVTT file, the movies' rate and code page given",
       [](Folder& f) { f.files["Movies/end.vtt"] = "WEBVTT\n\n00:01.000 --> 00:02.000\nHome.\n"; },
       1,
       "once patched, the software will start, with the warnings above",
       {"warning: DIR/Movies/end.vtt is not read by the overlay: make END.BIs with: subconv --codepage "
        "windows-1250 --fps 25 DIR/Movies/end.vtt DIR/Movies/END.BIs"},
       {"--fps", "25", "--codepage", "windows-1250"}},
      {"the installed font's page carried by the suggested command",
       [](Folder& f) {
         // The suggested command must carry the page the installed font was made for, although no
         // --codepage is given. The two bytes C5 BC are one UTF-8 letter, which windows-1250 has
         // too.
         f.font_page = "windows-1250";
         f.files.erase("intro.bis");
         f.files["intro.pl.srt"] = "1\n00:00:01,000 --> 00:00:02,000\nJu\xC5\xBC?\n";
       },
       1,
       "once patched, the software will start, with the warnings above; no movie will show subtitles",
       {"warning: DIR/intro.pl.srt is not read by the overlay: make intro.bis with: subconv --codepage windows-1250 "
        "--fps-of DIR/intro.bik DIR/intro.pl.srt DIR/intro.bis",
        "warning: none of the 2 movies"}},
      {"a --codepage other than the installed font's",
       [](Folder& f) { f.font_page = "windows-1250"; },
       1,
       "once patched, the software will start, with the warnings above",
       {"warning: DIR/subfont.ttf: the font was made by subfont for windows-1250, but --codepage iso-8859-2 was "
        "given: the overlay draws each byte of the text as the windows-1250 character of that code",
        "warning: DIR/intro.bis: 1 warning from subcheck"},
       {"--codepage", "iso-8859-2"}},
      {"two sources for one movie: the command takes one, the line names the other",
       [](Folder& f) {
         f.files.erase("intro.bis");
         // Both sources belong to intro.bik, by a name compared without regard to case and with a
         // language tag before the extension. The command is built for one, and the same line
         // counts the other.
         f.files["intro.pl.srt"] = "1\n00:00:01,000 --> 00:00:02,000\nJu\xC5\xBC?\n";
         f.files["INTRO.ru.srt"] = "1\n00:00:01,000 --> 00:00:02,000\n\xD0\x94\xD0\xB0\n";
       },
       1,
       "once patched, the software will start, with the warnings above; no movie will show subtitles",
       {"warning: DIR/INTRO.ru.srt is not read by the overlay (as 1 other file beside it is; convert the one in the "
        "font's language): make intro.bis with: subconv --fps-of DIR/intro.bik DIR/INTRO.ru.srt DIR/intro.bis",
        "warning: none of the 2 movies"}},
      {"sources for two movies in one folder: each one's command, and the folder's",
       [](Folder& f) {
         // Two movies in one folder, each with a source, bring up the extra --beside line. It is a
         // finding of its own, after the two single commands.
         f.files.erase("intro.bis");
         f.files["intro.srt"] = "1\n00:00:01,000 --> 00:00:02,000\nHome.\n";
         f.files["outro.bik"] = "movie";
         f.files["outro.en.vtt"] = "WEBVTT\n\n00:01.000 --> 00:02.000\nAway.\n";
       },
       1,
       "once patched, the software will start, with the warnings above; no movie will show subtitles",
       {"warning: DIR/intro.srt is not read by the overlay: make intro.bis with: subconv --fps-of DIR/intro.bik "
        "DIR/intro.srt DIR/intro.bis",
        "warning: DIR/outro.en.vtt is not read by the overlay: make outro.bis with: subconv --fps-of DIR/outro.bik "
        "DIR/outro.en.vtt DIR/outro.bis",
        "warning: the 2 subtitle sources in DIR are made into their movies' subtitle files at once, each at its "
        "movie's frame rate, with: subconv --beside DIR DIR/intro.srt DIR/outro.en.vtt",
        "warning: none of the 3 movies"}},
      {"a readme beside a movie of another name",
       [](Folder& f) { f.files["readme.txt"] = "Install the game first.\n"; },
       0,
       "once patched, the software will start with subtitles",
       {}},
      {"a mistyped subtitle file",
       [](Folder& f) {
         // Two letters are swapped, and intro.bik has no subtitle file now, so its name is offered
         // as the one that was meant.
         f.files.erase("intro.bis");
         f.files["intor.bis"] = "{1}{50}Where are you going?\n";
       },
       1,
       "once patched, the software will start, with the warnings above; no movie will show subtitles",
       {"warning: DIR/intor.bis belongs to no movie; did you mean intro.bis (for intro.bik)?",
        "warning: none of the 2 movies"}},
      {"a mistyped subtitle file among movies, the nearest name suggested",
       [](Folder& f) {
         // "outr" is one letter away from "outro" and further from "credits", while intro.bik
         // already has its file. Outro is the one that must be offered.
         f.files["outro.bik"] = "movie";
         f.files["credits.bik"] = "movie";
         f.files["outr.bis"] = "{1}{50}Goodbye\n";
       },
       1,
       "once patched, the software will start, with the warnings above",
       {"warning: DIR/outr.bis belongs to no movie; did you mean outro.bis (for outro.bik)?"}},
      {"a subtitle file of no movie where every movie has its own",
       [](Folder& f) { f.files["extra.bis"] = "{1}{50}Goodbye\n"; },
       1,
       "once patched, the software will start, with the warnings above",
       {"warning: DIR/extra.bis belongs to no movie: the overlay opens NAME.bis for the movie NAME.bik beside it"}},
      {"a subtitle file found letter case aside belongs to its movie",
       [](Folder& f) {
         // The overlay would ask for intro.bis; the file in capitals still counts as that movie's,
         // so nothing is reported.
         f.files.erase("intro.bis");
         f.files["INTRO.BIS"] = "{1}{50}Where are you going?\n";
       },
       0,
       "once patched, the software will start with subtitles",
       {}},
      {"the movies' frame rate passed on to subcheck's timing",
       [](Folder& f) { f.files["intro.bis"] = "{10}{14}Gone in a blink\n"; },
       1,
       "once patched, the software will start, with the warnings above",
       {"warning: DIR/intro.bis: 2 warnings from subcheck"},
       {"--fps", "25"}},
      {"without a frame rate, the timing goes unchecked",
       [](Folder& f) { f.files["intro.bis"] = "{10}{14}Gone in a blink\n"; },
       0,
       "once patched, the software will start with subtitles",
       {}},
      {"no video library",
       [](Folder& f) { f.library.clear(); },
       2,
       "once patched, the software will not start",
       {"error: DIR/binkw32.dll is missing: the patched software will not start without it"}},
      {"no overlay",
       [](Folder& f) { f.overlay.clear(); },
       2,
       "once patched, the software will not start",
       {"error: DIR/zamow32.dll is missing"}},
      {"video library that is a program",
       [](Folder& f) { f.library = WritePe(Program({"_BinkOpen@8"})); },
       2,
       "once patched, the software will not start",
       {"error: DIR/binkw32.dll is a program, not a DLL"}},
      {"a cue that starts after the movie's last frame",
       [](Folder& f) {
         // The text file of that name is dropped, because the real movie is made under it. The
         // first cue lies within the movie, while those from frames 31 and 61 start after its end:
         // two findings of one kind.
         f.files.erase("intro.bik");
         f.movies["intro.bik"] = "ffv1-15fps.mkv";
         f.files["intro.bis"] = "{1}{25}Where are you going?\n{31}{60}Too late.\n{61}{90}Also late.\n";
       },
       1,
       "once patched, the software will start, with the warnings above",
       {"warning: DIR/intro.bis: 2 warnings from subcheck: 2 cue-after-movie-end (see them with: subcheck --movie "
        "DIR/intro.bik --font DIR/subfont.ttf DIR/intro.bis)"}},
      {"a subtitle file checked at its movie's own frame rate",
       [](Folder& f) {
         f.files.erase("intro.bik");
         f.movies["intro.bik"] = "ffv1-15fps.mkv";
         // The cue lasts 7 frames, at 15 a second about 0.47 s, too little for a line this long.
         // Since no --fps is given, the warnings show that the rate came from the movie.
         f.files["intro.bis"] = "{1}{8}Where are you going at this hour of the night, and with whom?\n";
       },
       1,
       "once patched, the software will start, with the warnings above",
       {"warning: DIR/intro.bis: 2 warnings from subcheck"}},
      {"--fps over the movie's own frame rate",
       [](Folder& f) {
         f.files.erase("intro.bik");
         f.movies["intro.bik"] = "ffv1-15fps.mkv";
         // The same cue as in the row before. At the 2 frames a second given by --fps, its 7
         // frames last 3.5 s, and the timing warnings go away, which shows that the option wins
         // over the movie's own rate.
         f.files["intro.bis"] = "{1}{8}Where are you going at this hour of the night, and with whom?\n";
       },
       0,
       "once patched, the software will start with subtitles",
       {},
       {"--fps", "2"}},
      {"a file that is not a program",
       [](Folder& f) { f.program = "{1}{50}not a program\n"; },
       2,
       "the software will not start",
       {"error: DIR/game.exe is not a 32-bit Windows program: DOS header: missing"}},
      {"a program importing neither library",
       [](Folder& f) { f.program = WritePe(Program({"Sleep"}, "USER32.dll")); },
       2,
       "the software will not start",
       {"error: DIR/game.exe imports neither binkw32.dll nor zamow32.dll: nothing to patch"}},
      {"an import directory pointing outside the file",
       [](Folder& f) {
         const uint32_t outside = 0x00F00000;
         // Writes the RVA lowest byte first into the program's import directory field; the headers
         // before it stay whole, so the error comes from the import directory.
         for (int k = 0; k < 4; ++k) f.program[kPeWriterImportDirectoryField + k] = char(outside >> (8 * k));
       },
       2,
       "the software will not start",
       {"error: DIR/game.exe is not a 32-bit Windows program: import directory: entry 1 at RVA 0xf00000 lies "
        "outside the file"}},
  };
}

// Whether the variant's folder holds movies, which ffmpeg makes.
bool HasMovies(const Variant& variant) {
  // Makes the change on a folder held in memory; nothing is written to the disk.
  Folder folder = CompleteFolder();
  variant.change(folder);
  return !folder.movies.empty();
}

// Run once for each half of the table, so that the rows without real movies are checked even where
// the test movies can't be made.
void CheckVariants(bool with_movies) {
  for (const Variant& variant : Variants()) {
    if (HasMovies(variant) != with_movies) continue;
    SCOPED_TRACE(variant.name);
    // A new directory for each variant, so no file of an earlier one can be found by a later one.
    ScopedTempDir dir;
    Folder folder = CompleteFolder();
    variant.change(folder);
    Place(dir, folder);
    std::vector<std::string> args = variant.options;
    // The variant's options come first, then the directory, and the program's name last.
    args.insert(args.end(), {"-d", dir.path(), "game.exe"});
    RunResult run = RunTool(FileZamocheckIo(PlatformFileIo()), args);
    SCOPED_TRACE(run.out + run.err);
    EXPECT_EQ(run.status, variant.status);
    std::vector<std::string> lines = Lines(run.out);
    ASSERT_FALSE(lines.empty());
    // The verdict must be the last line; the count of JSON findings below relies on that as well.
    EXPECT_EQ(lines.back(), std::string("zamocheck: verdict: ") + variant.verdict);
    std::vector<std::string> problems = Problems(run.out, dir.path());
    // Stops here if the counts differ, since the loop below uses one index for both lists.
    ASSERT_EQ(problems.size(), variant.problems.size());
    for (size_t i = 0; i < problems.size(); ++i) {
      // Cuts the line to the expected text's length, so a row may give just the beginning of a
      // long message.
      EXPECT_EQ(problems[i].substr(0, variant.problems[i].size()), variant.problems[i]);
    }
    EXPECT_EQ(run.err, "");
    // The JSON document holds the same findings: one for each line but the verdict.
    args.insert(args.begin(), "--json");
    RunResult json = RunTool(FileZamocheckIo(PlatformFileIo()), args);
    EXPECT_EQ(json.status, variant.status);
    size_t findings = 0;
    // Each finding opens with this text. Moving one character on after a match keeps the search
    // from finding the same one again.
    for (size_t at = 0; (at = json.out.find("{\"level\": ", at)) != std::string::npos; ++at) ++findings;
    EXPECT_EQ(findings, lines.size() - 1);
  }
}

TEST(ZamocheckVariants, FindingsVerdictsAndExitStatuses) { CheckVariants(false); }

TEST(ZamocheckVariants, FindingsVerdictsAndExitStatusesOfFoldersWithMovies) {
  ZAMO_SKIP_WITHOUT_TEST_MOVIES();
  CheckVariants(true);
}

// The complete folder's report in full: one ok line per check passed.
TEST(ZamocheckReport, CompleteFolderSaysWhatEachCheckFound) {
  ScopedTempDir dir;
  Place(dir, CompleteFolder());
  RunResult run = RunTool(FileZamocheckIo(PlatformFileIo()), {"-d", dir.path(), "game.exe"});
  std::string out = run.out;
  for (size_t at; (at = out.find(dir.path())) != std::string::npos;) out.replace(at, dir.path().size(), "DIR");
  // The 5 places are the DLL's name and the four imported functions, each with the letters once.
  // The movies are text, so FFmpeg refuses them, and that is an ok line and not a warning.
  EXPECT_EQ(out,
            "zamocheck: ok: DIR/game.exe imports binkw32.dll: it is not patched yet\n"
            "zamocheck: ok: the software imports 4 functions of the video library, each one that zamow32.dll "
            "provides\n"
            "zamocheck: ok: the patch will change 5 places in the import names, and nothing else\n"
            "zamocheck: ok: zamow32.dll imports 41 functions from binkw32.dll and 6 from freetype6.dll\n"
            "zamocheck: ok: binkw32.dll exports all 41 functions that zamow32.dll imports from it\n"
            "zamocheck: ok: freetype6.dll exports all 6 functions that zamow32.dll imports from it\n"
            "zamocheck: ok: DIR/subfont.ttf opens with FreeType\n"
            "zamocheck: ok: DIR/Movies/END.BIK has no subtitle file (END.BIs) and will play without subtitles\n"
            "zamocheck: ok: DIR/intro.bik: not a movie FFmpeg can read (Invalid data found when processing "
            "input); its subtitle file is checked without the movie's frame rate and length\n"
            "zamocheck: ok: 1 subtitle file checked with subcheck, without warnings\n"
            "zamocheck: verdict: once patched, the software will start with subtitles\n");
}

// --probe: each movie's subtitle file checked at the geometry the record
// says the software copied it at, with the findings of what it did; the
// command it suggests checks the same. A record without the movie, and a
// line it doesn't know, are warnings.
TEST(ZamocheckReport, ProbeChecksEachMovieAtTheRecordedGeometry) {
  ScopedTempDir dir;
  Folder folder = CompleteFolder();
  // Cue 3 starts on frame 60, which the record below gives as skipped; that is the one
  // never-copied finding.
  folder.files["intro.bis"] = "{1}{20}Where are you going?\n{20}{40}Home\n{60}{70}Skipped\n";
  // The record's first four lines are of known kinds. The fifth, "played", is not, and must be
  // reported with its line number while the others still count.
  folder.files["zamo-probe.txt"] =
      "open intro.bik: subtitles intro.bis (3 cues)\n"
      "copy intro.bik: buffer pitch 1280, height 480, 16 bits (640x480); movie at 0,0; flags 0x00000002\n"
      "close intro.bik: 79 copies, first frame 1, last frame 80; 1 frames skipped in 1 gaps: 60; 0 backwards; "
      "0 repeated; 2 destinations\n"
      "missed intro.bik: cue 3 (line 3) starts on frame 60, which was never copied: it was not shown\n"
      "played outro.bik\n";
  Place(dir, folder);
  const std::string record = dir.File("zamo-probe.txt");
  RunResult run = RunTool(FileZamocheckIo(PlatformFileIo()), {"--probe", record, "-d", dir.path(), "game.exe"});
  EXPECT_EQ(Problems(run.out, dir.path()),
            (std::vector<std::string>{
                "warning: DIR/zamo-probe.txt: line 5: not a line of the probe's record: \"played outro.bik\"",
                "warning: DIR/intro.bis: 3 warnings from subcheck: 1 never-copied, 2 two-buffers (see them with: "
                "subcheck --probe DIR/zamo-probe.txt --font DIR/subfont.ttf DIR/intro.bis)",
            }))
      << run.out;

  // The command it suggests gives those warnings.
  std::vector<const char*> argv = {"subcheck", "--probe", record.c_str(), "--font"};
  // Named strings, because argv keeps pointers to their text until the call is done.
  const std::string font = dir.File("subfont.ttf"), subtitles = dir.File("intro.bis");
  argv.insert(argv.end(), {font.c_str(), subtitles.c_str()});
  std::string out, err;
  EXPECT_EQ(subcheck::RunSubcheck(int(argv.size()), argv.data(), &out, &err, PlatformFileIo()), kExitFindings);
  // 480 rows, 16 bits and pitch 1280 are the values of the record's copy line, so the check really
  // ran at the recorded geometry.
  EXPECT_NE(out.find("intro.bis: 3 cues at 480 rows (640 x 480 pixels, 16 bits, pitch 1280)"), std::string::npos)
      << out;
  EXPECT_NE(out.find("(1 never-copied, 2 two-buffers)"), std::string::npos) << out;

  // A record without the movie.
  dir.Write("zamo-probe.txt", "open outro.bik: subtitles outro.bis (no subtitle file)\n");
  // The path is the same, but the file now speaks of another movie. The check goes on with the
  // default buffer instead of giving up.
  run = RunTool(FileZamocheckIo(PlatformFileIo()), {"--probe", record, "-d", dir.path(), "game.exe"});
  EXPECT_EQ(Problems(run.out, dir.path()),
            (std::vector<std::string>{"warning: DIR/intro.bik: DIR/zamo-probe.txt has no play of it: its subtitle "
                                      "file is checked at the default buffer"}))
      << run.out;
}

// Each movie without a subtitle file is named, the first three of them,
// then a count of the rest.
TEST(ZamocheckReport, MoviesWithoutSubtitlesNamedThreeThenCounted) {
  ScopedTempDir dir;
  Folder folder = CompleteFolder();
  // With END.BIK, five movies have no subtitle file; intro.bik has its own. Three are named in the
  // order of their paths, capitals first, and c.bik and d.bik make up the "2 more".
  for (const char* movie : {"a.bik", "b.bik", "c.bik", "d.bik"}) folder.files[movie] = "movie";
  Place(dir, folder);
  RunResult run = RunTool(FileZamocheckIo(PlatformFileIo()), {"-d", dir.path(), "game.exe"});
  // A movie without subtitles is an ok line as long as another movie has them, so the status stays
  // 0.
  EXPECT_EQ(run.status, 0);
  std::vector<std::string> named;
  for (std::string line : Lines(run.out)) {
    for (size_t at; (at = line.find(dir.path())) != std::string::npos;) line.replace(at, dir.path().size(), "DIR");
    if (line.find("no subtitle file") != std::string::npos || line.find("more like it") != std::string::npos) {
      named.push_back(line);
    }
  }
  EXPECT_EQ(named,
            (std::vector<std::string>{
                "zamocheck: ok: DIR/Movies/END.BIK has no subtitle file (END.BIs) and will play without subtitles",
                "zamocheck: ok: DIR/a.bik has no subtitle file (a.bis) and will play without subtitles",
                "zamocheck: ok: DIR/b.bik has no subtitle file (b.bis) and will play without subtitles",
                "zamocheck: ok: ... and 2 more like it"}));
}

// Every place zamocheck names is one the patcher then changes, and the
// patcher changes no other: the patched file's differing bytes, in runs of
// four, are the import names' matches and the warnings' offsets.
TEST(ZamocheckReport, PlacesNamedAreThePlacesThePatcherChanges) {
  ScopedTempDir dir;
  Folder folder = CompleteFolder();
  // The DLL's name is in capitals, so the match in the import names has to ignore letter case too.
  PeContents contents = Program({"_BinkOpen@8", "_BinkClose@4"}, "BINKW32.DLL");
  // Tries two matches in a row, mixed case, and two near misses. The expected counts hold only if
  // a letter that breaks off a partial match is dropped and not tried as a new beginning: in
  // "BBink" the second B is lost, and "ink" alone is no match.
  contents.data = std::string("binkbink BBink xbInKx BinBink") + '\0';
  folder.program = WritePe(contents);
  Place(dir, folder);
  RunResult run = RunTool(FileZamocheckIo(PlatformFileIo()), {"-d", dir.path(), "game.exe"});
  EXPECT_EQ(run.status, 1) << run.out;

  std::vector<size_t> warned;
  size_t in_names = 0;
  for (const std::string& line : Lines(run.out)) {
    size_t at = line.find("at file offset 0x");
    // The pointer is moved to the "0x", which strtoul accepts in base 16; it stops at the blank
    // after the digits.
    if (at != std::string::npos) warned.push_back(strtoul(line.c_str() + at + strlen("at file offset "), nullptr, 16));
    // sscanf gives 1 only if the line's fixed text matches up to the number, so other lines leave
    // in_names as it is.
    if (sscanf(line.c_str(), "zamocheck: ok: the patch will change %zu places", &in_names) == 1) continue;
  }

  // The patcher's messages go to a temporary file to keep them out of the test's output.
  FILE* messages = tmpfile();
  ASSERT_TRUE(PatchFile(kStdioPatchIo, messages, dir.path().c_str(), "game.exe", kApplyWords));
  fclose(messages);
  const std::string after = ReadFileBytes(dir.File("game.exe"));
  // Four letters are replaced by four, so the size stays and the two files can be compared byte by
  // byte.
  ASSERT_EQ(after.size(), folder.program.size());
  std::vector<size_t> changed;
  for (size_t i = 0; i < after.size(); ++i) {
    // A differing byte opens a new place unless it lies within the four bytes of the last one.
    // "binkbink" at 100 thus gives 100 and 104. The first letter of a match always differs, B or b
    // against Z, so the offset recorded is where the match starts.
    if (after[i] != folder.program[i] && (changed.empty() || i >= changed.back() + 4)) changed.push_back(i);
  }
  // Two in "binkbink", one in "xbInKx", none in "BBink" or "BinBink".
  EXPECT_EQ(warned.size(), 3u);
  // The DLL's name and two functions.
  EXPECT_EQ(in_names, 3u);
  // The sizes agree here and each warned offset is found below, so the patcher changed no place
  // that the report left out.
  EXPECT_EQ(changed.size(), warned.size() + in_names);
  for (size_t offset : warned) {
    EXPECT_NE(std::find(changed.begin(), changed.end(), offset), changed.end()) << HexOffset(offset);
    EXPECT_EQ(after.compare(offset, 4, "Zamo"), 0) << HexOffset(offset);
  }

  // Patched for real, it reads as patched, and the revert would write the
  // data strings back: the same places are named again.
  RunResult patched = RunTool(FileZamocheckIo(PlatformFileIo()), {"-d", dir.path(), "game.exe"});
  EXPECT_EQ(patched.status, 1) << patched.out;
  EXPECT_NE(patched.out.find("imports zamow32.dll: it is patched"), std::string::npos) << patched.out;
  // The data strings now hold the new letters at the same offsets, which the revert would change
  // as well, so the wording turns to -u.
  for (size_t offset : warned) {
    EXPECT_NE(patched.out.find("at file offset " + HexOffset(offset) +
                               " in section .rdata, outside the import "
                               "names: the revert (-u) would change it to \"Bink\" too"),
              std::string::npos)
        << patched.out;
  }
}

// The context is the path whose reading fails; every other file is read
// from the disk.
bool FailOnePath(void* context, const std::string& path, std::string* bytes, bool* missing, std::string* error) {
  // Compares the whole path, so the caller must give it as the tool puts it together, directory
  // included.
  if (path == *static_cast<const std::string*>(context)) {
    *missing = false;
    *error = path + " cannot be read: Input/output error";
    // With missing set to false, the file counts as present but unreadable; otherwise the report
    // would say that it was not found.
    return false;
  }
  // Other paths go to the usual reader, with that reader's own context in place of the one given
  // here.
  const ZamocheckIo disk = FileZamocheckIo(PlatformFileIo());
  return disk.read_file(disk.context, path, bytes, missing, error);
}

TEST(ZamocheckReport, ReadThatFailsIsAnErrorNamingTheFile) {
  // The program and the library are needed to start, so failing to read them is an error. Without
  // the font the movies just lose their subtitles, so that is a warning with status 1.
  const struct {
    const char* name;
    LineLevel level;
    int status;
  } cases[] = {{"game.exe", kLevelError, 2}, {"binkw32.dll", kLevelError, 2}, {"subfont.ttf", kLevelWarning, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    Place(dir, CompleteFolder());
    const std::string path = dir.File(c.name);
    // The context is a plain void pointer, so the const has to be cast away; FailOnePath() only
    // reads the string.
    const ZamocheckIo io = {FailOnePath, &PlatformFileIo(), const_cast<std::string*>(&path)};
    RunResult run = RunTool(io, {"-d", dir.path(), "game.exe"});
    EXPECT_EQ(run.status, c.status);
    const std::string level = c.level == kLevelError ? "error" : "warning";
    EXPECT_NE(run.out.find("zamocheck: " + level + ": " + path + " cannot be read: Input/output error"),
              std::string::npos)
        << run.out;
  }
}

// Every file reads as larger than an input may be.
bool ReportTooLarge(void*, FILE*, uint64_t& bytes) {
  // One byte over the limit is the smallest size that must be refused. No such file is needed,
  // because just the reported size is changed.
  bytes = kMaxInputBytes + 1;
  return true;
}

// A FIFO in a file's place is refused at once, as waiting for a writer
// would hang the check; so is a file larger than an input may be.
TEST(ZamocheckReport, AFileThatIsNoRegularFileOrTooLargeIsAnErrorNamingIt) {
  const struct {
    const char* name;
    bool fifo;  // else: too large
    LineLevel level;
    int status;
    const char* why;
  } cases[] = {
      {"binkw32.dll", true, kLevelError, 2, " cannot be read: it is not a regular file"},
      {"game.exe", true, kLevelError, 2, " cannot be read: it is not a regular file"},
      {"subfont.ttf", true, kLevelWarning, 1, " cannot be read: it is not a regular file"},
      // The program is the first file read.
      {"game.exe", false, kLevelError, 2, " cannot be read: it holds more than 1 GiB, the most an input may hold"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.fifo ? " as a FIFO" : " too large"));
    ScopedTempDir dir;
    Place(dir, CompleteFolder());
    const std::string path = dir.File(c.name);
    // A copy, so replacing one function below does not touch the platform's own table.
    FileIo io = PlatformFileIo();
    // Empty unless the case needs a FIFO. Declared out here, it lives until the run is over and
    // can then be asked whether a reader waited.
    std::unique_ptr<ScopedFifo> fifo;
    if (c.fifo) {
      // The regular file placed before has to go, because a FIFO can't be made under a name in
      // use.
      std::filesystem::remove(path);
      fifo.reset(new ScopedFifo(path));
      // Where the file system makes no FIFO, the case is passed over and not failed.
      if (!fifo->made()) continue;
    } else {
      // From now on each size asked for is too large, so the run stops at the first file it reads;
      // that is why this case expects the program's name.
      io.regular_file_size = ReportTooLarge;
    }
    RunResult run = RunTool(FileZamocheckIo(io), {"-d", dir.path(), "game.exe"});
    EXPECT_EQ(run.status, c.status);
    const std::string level = c.level == kLevelError ? "error" : "warning";
    EXPECT_NE(run.out.find("zamocheck: " + level + ": " + path + c.why), std::string::npos) << run.out;
    if (fifo) {
      EXPECT_FALSE(fifo->waited_on()) << "a reader waited on the FIFO";
    }
  }
}

// Any file is the two bytes "MZ", too short for a program.
bool ReadTooShort(void*, const std::string&, std::string* bytes, bool*, std::string*) {
  *bytes = "MZ";
  // Success with two bytes, so the error comes from the PE reader and not from the reading. The
  // output for a missing file is left as the caller set it.
  return true;
}

// The JSON document of a program whose name holds a control character and
// a byte that is no UTF-8: the same findings, names as UTF-8 and controls
// escaped.
TEST(ZamocheckReport, JsonDocumentCarriesTheSameFindings) {
  // The reader needs no context and opens nothing, so the directory "soft" does not have to exist.
  const ZamocheckIo io = {ReadTooShort, &PlatformFileIo(), nullptr};
  RunResult run = RunTool(io, {"--json", "--directory=soft", "sp\xE9l\x01.exe"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out,
            "{\n"
            "  \"software\": \"soft/sp\xC3\xA9l\\u0001.exe\",\n"
            "  \"state\": \"unknown\",\n"
            "  \"findings\": [\n"
            "    {\"level\": \"error\", \"message\": \"soft/sp\xC3\xA9l\\\\x01.exe is not a 32-bit Windows "
            "program: DOS header: missing, this is not a Windows program\"}\n"
            "  ],\n"
            "  \"verdict\": \"will-not-start\",\n"
            "  \"verdict_text\": \"the software will not start\",\n"
            "  \"movies_with_subtitles\": 0,\n"
            "  \"exit_status\": 2\n"
            "}\n");
}

// A movie that holds no video frame (its Matroska header and no whole
// frame) is no movie the video library can play: an error naming it.
TEST(Zamocheck, AMovieWithoutFramesIsAnError) {
  ZAMO_SKIP_WITHOUT_TEST_MOVIES();
  ScopedTempDir dir;
  Folder folder = CompleteFolder();
  folder.files.erase("intro.bik");
  folder.movies["intro.bik"] = "ffv1-15fps.mkv";
  Place(dir, folder);
  std::string bytes = ReadFileBytes(dir.File("intro.bik"));
  // The four bytes are the ID that opens a Matroska cluster, the element that holds the frames;
  // what stands before it is header.
  const size_t cluster = bytes.find("\x1F\x43\xB6\x75");
  ASSERT_NE(std::string::npos, cluster);
  // The cluster's ID and size and a few bytes: no whole block.
  bytes.resize(cluster + 16);
  dir.Write("intro.bik", bytes);
  const RunResult run = RunTool(FileZamocheckIo(PlatformFileIo()), {"-d", dir.path(), "game.exe"});
  // Unlike a file FFmpeg can't read at all, which gives just an ok line, this one opens as a movie
  // and has nothing to play, so the status is 2.
  EXPECT_EQ(2, run.status) << run.out;
  const std::vector<std::string> problems = Problems(run.out, dir.path());
  EXPECT_NE(std::find(problems.begin(), problems.end(), "error: DIR/intro.bik holds no video frames"), problems.end())
      << run.out;
}

TEST(ZamocheckCommandLine, WrongOptionsNameTheOptionAndExitTwo) {
  // In order: no program named, an unknown option, an option without its value, an unknown code
  // page, a frame rate of 0 and one that is no number. No folder is set up, as each must be
  // refused before a file matters.
  const struct {
    std::vector<std::string> args;
    const char* error_part;
  } cases[] = {{{}, "binary"},
               {{"--frobnicate", "game.exe"}, "--frobnicate"},
               {{"game.exe", "-d"}, "-d"},
               {{"--codepage", "klingon", "game.exe"}, "--codepage klingon: unknown; known are "},
               {{"--fps", "0", "game.exe"}, "--fps 0: not a number above 0"},
               {{"--fps", "fast", "game.exe"}, "--fps fast"}};
  for (const auto& c : cases) {
    RunResult run = RunTool(FileZamocheckIo(PlatformFileIo()), c.args);
    SCOPED_TRACE(run.err);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("zamocheck: ", 0), 0u);
    EXPECT_NE(run.err.find(c.error_part), std::string::npos);
    // The whole complaint is one line, with its line break.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
  }
}

// Stand in the place of the write and flush functions of FileIo; false is how those report a
// failure.
bool FailToWrite(void*, FILE*, const char*, size_t) { return false; }
bool FailToFlush(void*, FILE*) { return false; }

// The program's end: a report that cannot reach standard output is an
// error, not the verdict's status.
TEST(ZamocheckProgram, AFailedWriteOrFlushOfTheReportExitsTwoWithALine) {
  ScopedTempDir dir;
  Place(dir, CompleteFolder());
  const std::string directory = dir.path();
  // The count passed on is 4; the closing null pointer is there as in a real main() and is not
  // counted.
  const char* const argv[] = {"zamocheck", "-d", directory.c_str(), "game.exe", nullptr};
  // The report as RunTool() collects it. The first call of ToolMain() must print exactly this and
  // return 0, which shows that the failures below come from the replaced function alone.
  const RunResult expected = RunTool(FileZamocheckIo(PlatformFileIo()), {"-d", directory, "game.exe"});
  ASSERT_EQ(expected.status, 0) << expected.out;
  testing::internal::CaptureStdout();
  EXPECT_EQ(ToolMain(4, argv, PlatformFileIo()), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), expected.out);
  // One function fails at a time. With a failing flush the write has succeeded, so the loss shows
  // only at the end and must still count.
  for (bool write_fails : {true, false}) {
    SCOPED_TRACE(write_fails ? "write" : "flush");
    FileIo io = PlatformFileIo();
    if (write_fails) io.write = FailToWrite;
    else io.flush = FailToFlush;
    testing::internal::CaptureStderr();
    const ExitStatus status = ToolMain(4, argv, io);
    const std::string err = testing::internal::GetCapturedStderr();
    // The folder itself would give 0; the failed output must override that.
    EXPECT_EQ(status, 2);
    EXPECT_EQ(err, "zamocheck: standard output cannot be written\n");
  }
}

// The plain placing of a match: a walk of every name of the imports that
// lead to the overlay, then of the section table in its order.
MatchPlace PlaceByWalking(const PeImage& image, const std::vector<bool>& to_overlay, uint64_t start) {
  // The end is exclusive: a match at 100 covers 100 to 103, and end is 104.
  const uint64_t end = start + kPatchWordLetters;
  // A name holds a match only if all four letters lie in it; one that crosses either edge is
  // judged by the section or header it starts in.
  auto holds = [&](const PeName& name) { return start >= name.offset && end <= name.offset + name.text.size(); };
  for (size_t i = 0; i < image.imports.size(); ++i) {
    // Names of other DLLs are not the overlay's import names, so matches in them go on to the
    // sections.
    if (!to_overlay[i]) continue;
    if (holds(image.imports[i].dll)) return {kMatchInImportNames, kNoSection};
    for (const PeImportedFunction& f : image.imports[i].functions) {
      if (!f.by_ordinal && holds(f.name)) return {kMatchInImportNames, kNoSection};
    }
  }
  for (size_t i = 0; i < image.sections.size(); ++i) {
    const PeSection& s = image.sections[i];
    // For a section just the first letter counts, so a match that runs over its end still belongs
    // to it. With overlapping sections, the first in the table wins.
    if (start >= s.raw_offset && start - s.raw_offset < s.raw_size) return {kMatchInSection, i};
  }
  // Asked after the sections, so a section that reaches into the headers has precedence over them.
  if (start < image.headers_size) return {kMatchInHeaders, kNoSection};
  for (const PeSection& s : image.sections) {
    // No section holds the start, but one ends after it, so it lies in a gap or ahead of that
    // section. If none ends later, it is behind them all.
    if (start < uint64_t(s.raw_offset) + s.raw_size) return {kMatchBetweenSections, kNoSection};
  }
  return {kMatchAfterSections, kNoSection};
}

// Random layouts as a hostile file may have them: sections that overlap,
// empty ones, names that overlap or lie across a section's end, imports by
// number; and the four letters planted on each edge of a name and a section.
TEST(ZamocheckMatchPlaces, SameAsAWalkOfEveryNameAndSectionOnRandomLayouts) {
  // A fixed seed, so that a failing layout can be found again by its number.
  std::mt19937 random(20261225);
  auto below = [&](uint32_t n) { return uint32_t(random() % n); };
  size_t matches_placed = 0, in_names = 0, in_sections = 0, elsewhere = 0;
  for (int layout = 0; layout < 1000; ++layout) {
    SCOPED_TRACE("layout " + std::to_string(layout));
    // From 256 to 4351 bytes: small, so that names, sections and headers often meet.
    const uint32_t size = 256 + below(4096);
    PeImage image = {};
    image.headers_size = below(size / 2);
    for (uint32_t i = 0, count = below(10); i < count; ++i) {
      // One in four is empty, and the others may reach past the end of the file, since start and
      // size are drawn separately.
      PeSection section = {".s" + std::to_string(i), 0, 0, below(size), below(4) == 0 ? 0 : 1 + below(size / 3)};
      image.sections.push_back(section);
    }
    std::vector<bool> to_overlay;
    // Length 0 to 23 at any offset. The text is just filler: the matches are looked for in the
    // file's bytes, and from a name only its offset and length are used.
    auto name = [&] { return PeName{std::string(below(24), 'n'), below(size)}; };
    for (uint32_t i = 0, count = 1 + below(4); i < count; ++i) {
      PeImport import = {name(), {}};
      for (uint32_t k = 0, functions = below(6); k < functions; ++k) {
        import.functions.push_back(below(5) == 0 ? PeImportedFunction{true, uint16_t(k), {}}
                                                 : PeImportedFunction{false, 0, name()});
      }
      image.imports.push_back(import);
      // Three imports in four lead to the overlay; the names of the rest must not count as import
      // names.
      to_overlay.push_back(below(4) != 0);
    }

    std::string bytes(size, '.');
    const char kLetters[] = "BINKbink.";
    // Random bytes from the nine characters, the closing zero left out by the - 1, give partial
    // and chance matches in mixed case between the planted ones.
    for (char& c : bytes) c = kLetters[below(sizeof kLetters - 1)];
    auto plant = [&](int64_t at) {
      // The place is signed because the callers subtract from offsets that may be 0; a word that
      // would not fit whole is left out.
      if (at >= 0 && at + 4 <= int64_t(size)) bytes.replace(size_t(at), 4, "Bink");
    };
    for (const PeImport& import : image.imports) {
      for (int64_t d = -1; d <= 1; ++d) {
        plant(int64_t(import.dll.offset) + d);
        // For a DLL name at 100 of 10 bytes, these two lines plant the word at 99 to 101 and at
        // 105 to 107. Those at 99 and 107 cross an edge by one letter, and the others lie inside.
        // Later words may overwrite earlier ones, which does no harm, as both ways of placing see
        // the same bytes.
        plant(int64_t(import.dll.offset + import.dll.text.size()) - 4 + d);
      }
      for (const PeImportedFunction& f : import.functions) plant(int64_t(f.name.offset + f.name.text.size()) - 4);
    }
    for (const PeSection& s : image.sections) {
      plant(int64_t(s.raw_offset) - 1);
      // Starts three bytes before the section's end, so the last letter is outside. The line
      // before does the opposite: its first letter is outside.
      plant(int64_t(s.raw_offset) + s.raw_size - 3);
    }
    plant(int64_t(image.headers_size) - 2);

    // The index is built once for each layout and then asked for each match, as in a real check.
    const MatchPlaces places = IndexMatchPlaces(image, to_overlay);
    // Holds how many letters have matched so far, carried from one call to the next, so it must
    // not be reset inside the loop.
    uint32_t matched = 0;
    const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
    for (size_t from = 0; from < size;) {
      // Gives the offset of the match's last letter, or the size if there is no further one.
      const size_t end = FindMatchEnd(data, size, from, "BINK", &matched);
      if (end >= size) break;
      // From the last letter back to the first: an end of 103 gives 103 + 1 - 4 = 100.
      const uint64_t start = end + 1 - kPatchWordLetters;
      const MatchPlace fast = PlaceOfMatch(image, places, start), plain = PlaceByWalking(image, to_overlay, start);
      ASSERT_EQ(fast.kind, plain.kind) << "match at " << start;
      ASSERT_EQ(fast.section, plain.section) << "match at " << start;
      ++matches_placed;
      // A comparison adds 1 or 0, so the three counters together make up matches_placed.
      in_names += plain.kind == kMatchInImportNames;
      in_sections += plain.kind == kMatchInSection;
      elsewhere += plain.kind != kMatchInImportNames && plain.kind != kMatchInSection;
      from = end + 1;
    }
  }
  // Each kind of place came up often.
  EXPECT_GT(in_names, 1000u);
  EXPECT_GT(in_sections, 1000u);
  EXPECT_GT(elsewhere, 1000u);
  EXPECT_GT(matches_placed, 10000u) << in_names << " " << in_sections << " " << elsewhere;
}

// --- One file and one movie, the same findings in every tool -------------

// Beside a movie that fills the software's default buffer: a cue the movie
// paints over, one hidden by it, two too short to read, one saved as UTF-8,
// one after the movie's 48 frames.
const char kHarbourCues[] =
    "{10}{40}Where did the ferry go?\n"
    "{20}{30}It left at noon.\n"
    "{41}{44}Swim!\n"
    "{45}{47}Caf\xC3\xA9\n"
    "{60}{90}After the end.\n";

// What follows "warning: " on each warning line.
std::vector<std::string> WarningMessages(const std::string& report) {
  // The part before the message differs between the tools, and so may the order, so the first is
  // cut off and the lines are sorted before they are compared.
  std::vector<std::string> messages;
  for (const std::string& line : Lines(report)) {
    const size_t at = line.find(": warning: ");
    if (at != std::string::npos) messages.push_back(line.substr(at + strlen(": warning: ")));
  }
  std::sort(messages.begin(), messages.end());
  return messages;
}

// subcheck's closing line's kinds: "1 movie-covers-band, 2 reading-speed".
std::string SubcheckKinds(const std::string& report) {
  const std::vector<std::string> lines = Lines(report);
  if (lines.empty()) return "";
  const size_t open = lines.back().rfind(" (");
  // Takes what stands between the last " (" and the closing bracket. The 3 is for the blank and
  // the two brackets: "x (1 utf8)" has 10 characters and open is 1, so 10 - 1 - 3 = 6 are kept, "1
  // utf8".
  return open == std::string::npos ? "" : lines.back().substr(open + 2, lines.back().size() - open - 3);
}

// A command line as a shell splits it: words between spaces, "..." one word.
std::vector<std::string> Words(const std::string& command) {
  std::vector<std::string> words;
  std::string word;
  // The flag any tells a word that is empty but quoted from no word at all, so "" counts as an
  // argument while two blanks in a row add nothing.
  bool quoted = false, any = false;
  for (char c : command) {
    if (c == '"') {
      // The quotes themselves are dropped, and a blank inside them no longer ends the word: a "b
      // c" gives a and b c.
      quoted = !quoted;
      any = true;
    } else if (c == ' ' && !quoted) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  // The last word has no blank after it, so it is added here.
  if (any) words.push_back(word);
  return words;
}

TEST(OneEngine, SubcheckZamocheckAndZamopreviewFindTheSameInOneFileBesideOneMovie) {
  ZAMO_SKIP_WITHOUT_TEST_MOVIES();
  ScopedTempDir dir;
  Folder folder = CompleteFolder();
  // Replaces the other files, so the folder has just the one movie and the one subtitle file.
  folder.files = {{"intro.bis", kHarbourCues}};
  folder.movies["intro.bik"] = "mpeg4-24fps-full-frame.avi";
  Place(dir, folder);
  const std::string movie = dir.File("intro.bik"), cues = dir.File("intro.bis"), font = dir.File("subfont.ttf");

  // subcheck lists them.
  const char* const subcheck_args[] = {"subcheck", "--movie", movie.c_str(), "--font", font.c_str(), cues.c_str()};
  std::string listed, err;
  ASSERT_EQ(subcheck::RunSubcheck(6, subcheck_args, &listed, &err), kExitFindings) << err;
  const std::string kinds = SubcheckKinds(listed);
  // Cue 2 lies within cue 1's frames. At 24 frames a second, cue 3 lasts 3 frames (0.125 s) and
  // cue 4 lasts 2 (0.08 s), so both are too short and too fast to read. Cue 4 has the UTF-8 bytes,
  // and cue 5 starts at 60, after frame 48. With the covered band that makes 8 findings, the
  // number zamocheck must give below.
  EXPECT_EQ(kinds,
            "1 hidden-by-active-cue, 2 reading-speed, 2 too-short, 1 utf8, 1 movie-covers-band, "
            "1 cue-after-movie-end")
      << listed;

  // zamopreview lists the same, at the default geometry it makes for the movie.
  zamopreview::PipelineOptions options = zamopreview::DefaultPipelineOptions();
  options.movie = movie;
  options.font = font;
  zamopreview::PreviewFacts facts;
  std::string error, previewed;
  // Fills in the movie and the geometry that the check after it needs, so the two calls can't
  // change places.
  ASSERT_TRUE(zamopreview::ReadPreviewMovie(options, &facts, error)) << error;
  EXPECT_EQ(kExitFindings,
            zamopreview::CheckPreviewSubtitles(facts.movie, facts.geometry, zamopreview::SubtitleInputOf(options),
                                               &facts.cues, [&](const std::string& lines) { previewed += lines; }));
  // Compares whole messages and not just their kinds, so both tools must name the same cues in the
  // same words.
  EXPECT_EQ(WarningMessages(previewed), WarningMessages(listed)) << previewed << listed;

  // zamocheck counts them by kind, and names the command that lists them.
  const RunResult run = RunTool(FileZamocheckIo(PlatformFileIo()), {"-d", dir.path(), "game.exe"});
  // The kinds are taken from subcheck's own output, so the summary has to match it in text and
  // order.
  const std::string counted =
      "zamocheck: warning: " + dir.path() + "/intro.bis: 8 warnings from subcheck: " + kinds + " (see them with: ";
  std::string command;
  // Cuts off the text before the command and the bracket that closes the line.
  for (const std::string& line : Lines(run.out))
    if (line.rfind(counted, 0) == 0) command = line.substr(counted.size(), line.size() - counted.size() - 1);
  ASSERT_NE(command, "") << run.out;
  // The software shows none of them: the movie fills its buffer.
  EXPECT_NE(run.out.find(dir.path() + "/intro.bis: the software shows none of its cues: the movie paints over the "
                                      "subtitle band of the software's buffer"),
            std::string::npos)
      << run.out;

  // The command, run exactly as printed, gives the findings counted.
  const std::vector<std::string> words = Words(command);
  // at() throws on an empty list, so a command without words fails the test.
  ASSERT_EQ(words.at(0), "subcheck");
  std::vector<const char*> argv;
  for (const std::string& word : words) argv.push_back(word.c_str());
  std::string shown;
  // The earlier call used the same string; cleared, it shows just this call's errors if the check
  // fails.
  err.clear();
  EXPECT_EQ(subcheck::RunSubcheck(int(argv.size()), argv.data(), &shown, &err), kExitFindings) << err;
  EXPECT_EQ(SubcheckKinds(shown), kinds) << command << "\n" << shown;
}

}  // namespace

namespace {

// The subconv commands the report suggests, each as printed after "with: ".
std::vector<std::string> SuggestedCommands(const std::string& out) {
  // The command runs to the end of its line, so the rest is taken whole, with "subconv" as its
  // first word.
  std::vector<std::string> commands;
  for (const std::string& line : Lines(out)) {
    const size_t at = line.find(" with: subconv ");
    if (at != std::string::npos) commands.push_back(line.substr(at + strlen(" with: ")));
  }
  return commands;
}

// One cue from 0.1 s to 0.95 s, inside the shortest movie: "Już źle." in UTF-8.
const char kPolishSource[] = "1\n00:00:00,100 --> 00:00:00,950\nJu\xC5\xBC \xC5\xBAle.\n";
// Each letter outside ASCII shrinks from two bytes to one: C5 BC to BF and C5 BA to 9F.
const char kPolishInPage[] = "Ju\xBF \x9Fle.\n";  // the same in windows-1250

// Movies of four rates without their subtitle files, a Polish source beside
// each and the Polish font installed: zamocheck's suggested commands, run
// as printed, one by one or the folder's at once, give the files at each
// movie's rate in the font's page, and the folder then passes.
TEST(ZamocheckSuggestions, EachCommandRunAsPrintedMendsWhatItWasFor) {
  ZAMO_SKIP_WITHOUT_TEST_MOVIES();
  struct FolderMovie {
    const char* movie;
    const char* row;
    const char* source;
    const char* subtitle;  // the file the overlay opens
    const char* frames;    // 0.1 s to 0.95 s at its rate
  };
  // The frames are time times rate, rounded, plus 1, as the first frame is number 1. At 15 a
  // second, 0.1 s is 1.5, rounded to 2, so frame 3, and 0.95 s is 14.25, so frame 15. At 29.97 the
  // same times give 4 and 29.
  const FolderMovie movies[] = {
      {"intro.bik", "ffv1-15fps.mkv", "intro.pl.srt", "intro.bis", "{3}{15}"},
      {"Movies/END.BIK", "ffv1-23.976fps-silent.mkv", "Movies/end.pl.srt", "Movies/END.BIs", "{3}{24}"},
      {"Movies/credits.bik", "ffv1-25fps.mkv", "Movies/credits.pl.srt", "Movies/credits.bis", "{4}{25}"},
      {"Movies/logo.bik", "ffv1-29.97fps.mkv", "Movies/logo.pl.srt", "Movies/logo.bis", "{4}{29}"},
  };
  // A user may follow the commands one by one or start with the folder's; both ways must end with
  // the same files.
  const struct {
    const char* what;
    bool batch_first;  // the folder's one command before the others
  } ways[] = {{"each movie's own command", false}, {"the folder's command first", true}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.what);
    ScopedTempDir dir;
    Folder folder = CompleteFolder();
    // Drops the text files that would otherwise take the movies' names, and the finished subtitle
    // file.
    folder.files.clear();
    for (const FolderMovie& m : movies) {
      folder.movies[m.movie] = m.row;
      folder.files[m.source] = kPolishSource;
    }
    Place(dir, folder);
    std::string out, err;
    const std::string committed = CommittedFontPath(), font = dir.File("subfont.ttf");
    const char* subfont[] = {"--codepage", "windows-1250", committed.c_str(), font.c_str()};
    // Run after Place(), over the committed font it has copied. The page of this font is what the
    // suggested commands must pass on.
    ASSERT_EQ(subfont::RunSubfont(4, subfont, out, err), 0) << err;

    RunResult run;
    // Each round runs the commands of one report; a command hidden behind
    // "... and N more like it" shows in the next.
    for (int round = 0; round < 3; ++round) {
      // There are four sources and three lines of a kind are shown, so the fourth command appears
      // in the second report at the latest. The third finds nothing left, and run then holds the
      // final report. Were commands still suggested in that round, the status check below would
      // fail.
      run = RunTool(FileZamocheckIo(PlatformFileIo()), {"-d", dir.path(), "game.exe"});
      std::vector<std::string> commands = SuggestedCommands(run.out);
      if (commands.empty()) break;
      if (way.batch_first) {
        // Brings the folder's command to the front and keeps the order of the others. Just the
        // first is then run; if there is no folder's command in this round, that is a single
        // movie's.
        std::stable_partition(commands.begin(), commands.end(),
                              [](const std::string& c) { return c.find(" --beside ") != std::string::npos; });
        commands.resize(1);
      }
      for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        const std::vector<std::string> words = Words(command);
        ASSERT_EQ(words[0], "subconv");
        // No option asked for this page; it can come only from the installed font.
        EXPECT_NE(command.find("--codepage windows-1250"), std::string::npos);
        std::vector<const char*> argv;
        // Starts after the tool's name, because RunSubconv() takes the arguments alone, whereas
        // RunSubcheck() above is given the name as well.
        for (size_t i = 1; i < words.size(); ++i) argv.push_back(words[i].c_str());
        std::string report;
        EXPECT_EQ(subconv::RunSubconv(int(argv.size()), argv.data(), out, report), 0) << report;
        EXPECT_EQ(report.find("lacks"), std::string::npos) << report;
      }
    }
    SCOPED_TRACE(run.out);
    // Checks the last report of the loop, made after the commands had been run.
    EXPECT_EQ(run.status, kExitClean);
    EXPECT_EQ(Problems(run.out, dir.path()), std::vector<std::string>());
    // The exact bytes are compared, so a wrong frame rate, code page or file name would show here
    // even if the folder passed.
    for (const FolderMovie& m : movies)
      EXPECT_EQ(ReadFileBytes(dir.File(m.subtitle)), m.frames + std::string(kPolishInPage)) << m.subtitle;
  }
}

}  // namespace
