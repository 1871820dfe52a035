// Makes the walk-through's fixture, what its table of cases (cases.txt)
// works on: two translators' installs, as the zip leaves them in the
// software's directory, and the subtitles they wrote, not yet converted.
//
//   make_walkthrough <folder>
//
//   <folder>/polish/, <folder>/russian/   a software's directory each:
//       game.exe, binkw32.dll             the software and its video library
//       zamow32.dll, freetype6.dll        the overlay and FreeType, as unpacked
//       subfont.ttf                       the committed font made by subfont for
//                                         windows-1250 (polish) or windows-1251 (russian)
//       Movies/intro.bik, harbour.bik, forest.bik, ending.bik
//                                         of four sizes and rates: one leaves the band
//                                         of the 640x480 buffer free, three fill it
//       polish/Movies/intro.pl.srt, ...   the Polish sources, copied beside the movies
//   <folder>/letterboxed/                 another software's directory, as polish/ but
//                                         for its Movies, which all leave the band free
//   <folder>/subs/                        intro.pl.srt, intro.ru.srt, ... for each
//                                         movie, SubRip in UTF-8 with CRLF lines
//   <folder>/subs/draft/harbour.ru.srt    a draft whose one cue is a long line
//   <folder>/DejaVuSans.ttf               the committed font, as the zip has none
//
// The programs are small PE images with the imports and exports that
// zamocheck reads, not programs that run. The movies are test movies
// (test_movies.h): made by ffmpeg, or copied from the movies made
// beforehand where ZAMO_TEST_MOVIES names their folder (under Wine's tests,
// which run this on the host). The same folder comes out on every run.
#include <stdio.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "tests/support/pe_writer.h"
#include "tests/support/test_movies.h"
#include "tools/subfont/subfont.h"

namespace {

struct WalkthroughMovie {
  const char* name;         // in Movies/, and the first part of its subtitles' names
  const char* row;          // its row of the test movies
  const char* letterboxed;  // the row of the letterboxed install's movie
  // Two cues in each language, in the movie's six seconds.
  const char* polish[2];
  const char* russian[2];
};

const WalkthroughMovie kMovies[] = {
    {"intro",
     "mpeg4-640x360-25fps.avi",
     "mpeg4-640x360-25fps.avi",
     {u8"Źle się dzieje w porcie.", u8"Łódź już nie wróci, Zośka."},
     {u8"Плохие дела в порту.", u8"Лодка уже не вернётся."}},
    {"harbour",
     "mpeg4-640x480-23.976fps.avi",
     "mpeg4-640x272-23.976fps.avi",
     {u8"Gęsi śpią na molo.", u8"Dzień dobry, muszę iść."},
     {u8"Гуси спят на причале.", u8"Добрый день, мне пора."}},
    {"forest",
     "mpeg4-800x600-30fps.avi",
     "mpeg4-512x384-30fps.avi",
     {u8"Słyszysz? Coś łamie gałęzie.", u8"To tylko jeż, nie bój się."},
     {u8"Слышишь? Что-то ломает ветки.", u8"Это только ёж, не бойся."}},
    {"ending",
     "mpeg4-1280x720-24fps.avi",
     "mpeg4-640x352-24fps.avi",
     {u8"Dziękuję wam za żagiel.", u8"Do zobaczenia, przyjaciele."},
     {u8"Спасибо вам за парус.", u8"До встречи, друзья."}},
};

// When the two cues of every movie are on the screen, as SubRip writes it.
const char* const kCueTimes[2] = {"00:00:00,500 --> 00:00:02,900", "00:00:03,200 --> 00:00:05,600"};

// A long line, which the software lays out wider than a buffer 640 pixels
// wide at 600 rows, on the screen long enough to be read.
const char kLongLine[] = u8"Мы пойдём через лес, потом вдоль реки, а к ночи дорога через горы приведёт нас домой.";
const char kLongLineTimes[] = "00:00:00,500 --> 00:00:05,600";

struct Install {
  const char* folder;
  const char* code_page;  // the font's
  const char* language;   // the subtitles' names' middle part
  bool letterboxed;       // its movies are the letterboxed ones
  bool sources_beside;    // its sources are copied beside its movies
};

const Install kInstalls[] = {{"polish", "windows-1250", "pl", false, true},
                             {"russian", "windows-1251", "ru", false, false},
                             {"letterboxed", "windows-1250", "pl", true, false}};

// What the overlay imports of FreeType, which freetype6.dll must export.
const std::vector<std::string> kFreetypeNames = {"FT_Done_Face", "FT_Done_FreeType", "FT_Init_FreeType",
                                                 "FT_Load_Char", "FT_New_Face",      "FT_Set_Pixel_Sizes"};

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(std::filesystem::u8path(path), std::ios::binary | std::ios::trunc);
  if (out << bytes && out.flush()) return true;
  fprintf(stderr, "make_walkthrough: %s cannot be written\n", path.c_str());
  return false;
}

std::string Dll(const char* name, const std::vector<std::string>& exports,
                const std::vector<PeWriterImport>& imports = {}) {
  PeContents contents = {};
  contents.dll = true;
  contents.imports = imports;
  contents.export_dll = name;
  contents.exports = exports;
  return WritePe(contents);
}

bool WriteSoftware(const std::string& dir) {
  PeContents game = {};
  game.imports = {{"KERNEL32.dll", {"ExitProcess", "GetModuleHandleA"}},
                  {"binkw32.dll", {"_BinkClose@4", "_BinkCopyToBuffer@28", "_BinkOpen@8", "_BinkSetVolume@8"}}};
  const std::string overlay =
      Dll("zamow32.dll", ListNames("Zamo"),
          {{"binkw32.dll", ListNames("Bink")}, {"freetype6.dll", kFreetypeNames}, {"KERNEL32.dll", {"Sleep"}}});
  return WriteFile(dir + "/game.exe", WritePe(game)) &&
         WriteFile(dir + "/binkw32.dll", Dll("binkw32.dll", ListNames("Bink"))) &&
         WriteFile(dir + "/zamow32.dll", overlay) &&
         WriteFile(dir + "/freetype6.dll", Dll("freetype6.dll", kFreetypeNames));
}

bool WriteFont(const std::string& path, const char* code_page) {
  const char* argv[] = {"--codepage", code_page, ZAMO_FONT_FILE, path.c_str()};
  std::string out, err;
  if (zamo::subfont::RunSubfont(4, argv, out, err) == zamo::kExitClean) return true;
  fprintf(stderr, "make_walkthrough: subfont could not make %s:\n%s", path.c_str(), err.c_str());
  return false;
}

std::string SubRip(const char* const (&cues)[2]) {
  std::string text;
  for (int i = 0; i < 2; ++i) {
    text += std::to_string(i + 1) + "\r\n" + kCueTimes[i] + "\r\n" + cues[i] + "\r\n\r\n";
  }
  return text;
}

bool MakeInstall(const std::string& folder, const Install& install) {
  const std::string dir = folder + "/" + install.folder;
  std::error_code failed;
  std::filesystem::create_directories(std::filesystem::u8path(dir + "/Movies"), failed);
  if (failed) {
    fprintf(stderr, "make_walkthrough: %s cannot be made: %s\n", dir.c_str(), failed.message().c_str());
    return false;
  }
  if (!WriteSoftware(dir) || !WriteFont(dir + "/subfont.ttf", install.code_page)) return false;
  for (const WalkthroughMovie& movie : kMovies) {
    std::string path, error;
    const char* row = install.letterboxed ? movie.letterboxed : movie.row;
    if (!MakeTestMovie(*FindTestMovie(row), dir + "/Movies", path, error, std::string(movie.name) + ".bik")) {
      fprintf(stderr, "make_walkthrough: %s\n", error.c_str());
      return false;
    }
    const std::string source = dir + "/Movies/" + movie.name + "." + install.language + ".srt";
    const bool polish = std::string(install.language) == "pl";
    if (install.sources_beside && !WriteFile(source, SubRip(polish ? movie.polish : movie.russian))) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: make_walkthrough <folder>\n");
    return 2;
  }
  const std::string folder = argv[1];
  if (!TestMoviesAvailable()) {
    fprintf(stderr, "make_walkthrough: %s\n", WhyNoTestMovies().c_str());
    return 1;
  }
  std::error_code failed;
  std::filesystem::remove_all(std::filesystem::u8path(folder), failed);
  std::filesystem::create_directories(std::filesystem::u8path(folder + "/subs/draft"), failed);
  if (failed) {
    fprintf(stderr, "make_walkthrough: %s cannot be made: %s\n", folder.c_str(), failed.message().c_str());
    return 1;
  }
  for (const Install& install : kInstalls) {
    if (!MakeInstall(folder, install)) return 1;
  }
  for (const WalkthroughMovie& movie : kMovies) {
    const std::string subs = folder + "/subs/" + movie.name;
    if (!WriteFile(subs + ".pl.srt", SubRip(movie.polish)) || !WriteFile(subs + ".ru.srt", SubRip(movie.russian)))
      return 1;
  }
  if (!WriteFile(folder + "/subs/draft/harbour.ru.srt",
                 std::string("1\r\n") + kLongLineTimes + "\r\n" + kLongLine + "\r\n"))
    return 1;
  std::filesystem::copy_file(std::filesystem::u8path(ZAMO_FONT_FILE),
                             std::filesystem::u8path(folder + "/DejaVuSans.ttf"), failed);
  if (failed) {
    fprintf(stderr, "make_walkthrough: the committed font cannot be copied: %s\n", failed.message().c_str());
    return 1;
  }
  return 0;
}
