// End to end on the real platform: the patcher, zamow32.dll and freetype6.dll
// of the Windows build, with the stand-in video library and software, under
// Wine. This program runs on the host: it starts the Windows programs through
// the Windows build's Wine runner, reads their import tables with the object
// tools and compares what they wrote with what the overlay's code gives when
// it is linked directly into a program, on Windows and on the host.
//
// The Windows build's ctest starts it with these in the environment:
//   ZAMO_E2E_WIN32_BIN    folder of standin_software.exe, the stand-in
//                         binkw32.dll, overlay_direct.exe and freetype6.dll
//   ZAMO_E2E_ZAMOW32      the built zamow32.dll
//   ZAMO_E2E_ZAMOW32_PROBE  the probe's zamow32.dll
//   ZAMO_E2E_PATCHER      the built patcher.exe
//   ZAMO_E2E_OBJDUMP      the toolchain's objdump
//   ZAMO_E2E_WINE_TEST, ZAMO_E2E_WINE_STATE   the Wine runner and its state
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "overlay/overlay.h"
#include "scenario.h"
#include "tests/standin/standin.h"
#include "tests/support/screen_cases.h"
#include "tests/support/test_support.h"
#include "tools/common/text/ascii_case.h"

namespace {

namespace fs = std::filesystem;

const char kSoftwareName[] = "game.exe";
const char kVideoLibraryDll[] = "binkw32.dll";
const char kOverlayDll[] = "zamow32.dll";
const char kFreetypeDll[] = "freetype6.dll";
const uint32_t kForwardingFunctions = 38;
const uint32_t kStandinMovieWidth = 320, kStandinMovieRows = 200;  // the stand-in's default picture

// ---------------------------------------------------------------------------
// The Windows build and running programs

struct WindowsBuild {
  std::string bin, zamow32, zamow32_probe, patcher, objdump, wine_test, wine_state;
  std::string missing;  // names of the variables that are not set
  std::string Software() const { return bin + "/standin_software.exe"; }
  std::string StandinDll() const { return bin + "/" + kVideoLibraryDll; }
  std::string FreetypeDll() const { return bin + "/" + kFreetypeDll; }
  std::string Direct() const { return bin + "/overlay_direct.exe"; }
  std::string ProbeDirect() const { return bin + "/probe_direct.exe"; }
};

const WindowsBuild& Build() {
  static const WindowsBuild build = [] {
    WindowsBuild b;
    auto take = [&b](const char* name, std::string* value) {
      const char* text = getenv(name);
      if (text && *text) {
        *value = text;
      } else {
        b.missing += std::string(" ") + name;
      }
    };
    take("ZAMO_E2E_WIN32_BIN", &b.bin);
    take("ZAMO_E2E_ZAMOW32", &b.zamow32);
    take("ZAMO_E2E_ZAMOW32_PROBE", &b.zamow32_probe);
    take("ZAMO_E2E_PATCHER", &b.patcher);
    take("ZAMO_E2E_OBJDUMP", &b.objdump);
    take("ZAMO_E2E_WINE_TEST", &b.wine_test);
    take("ZAMO_E2E_WINE_STATE", &b.wine_state);
    return b;
  }();
  return build;
}

#define REQUIRE_WINDOWS_BUILD() \
  ASSERT_TRUE(Build().missing.empty()) << "not set:" << Build().missing \
                                       << " (the Windows build's ctest runs this program)"

struct RunResult {
  int status = -1;
  std::string output;  // standard output and standard error together
};

// Runs argv[0] (looked up in PATH) in `cwd` and collects what it prints.
RunResult RunProgram(const std::string& cwd, const std::vector<std::string>& argv) {
  RunResult result;
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return result;
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipe_fds[0]);
    dup2(pipe_fds[1], STDOUT_FILENO);
    dup2(pipe_fds[1], STDERR_FILENO);
    close(pipe_fds[1]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    if (chdir(cwd.c_str()) == 0) execvp(args[0], args.data());
    _exit(127);
  }
  close(pipe_fds[1]);
  if (pid < 0) {
    close(pipe_fds[0]);
    return result;
  }
  char chunk[4096];
  ssize_t n;
  while ((n = read(pipe_fds[0], chunk, sizeof chunk)) > 0) result.output.append(chunk, static_cast<size_t>(n));
  close(pipe_fds[0]);
  int status = 0;
  if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  return result;
}

// The console's text mode writes "\r\n" for each "\n"; that stays the
// platform's convention, so it is folded here before comparing.
std::string FoldLineEnds(std::string text) {
  std::string folded;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    folded += text[i];
  }
  return folded;
}

// Runs a Windows program under the run's Wine prefix.
RunResult RunWindows(const std::string& cwd, const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"sh", Build().wine_test, "run", Build().wine_state, program};
  argv.insert(argv.end(), args.begin(), args.end());
  RunResult result = RunProgram(cwd, argv);
  result.output = FoldLineEnds(result.output);
  return result;
}

bool CopyTo(const std::string& from, const std::string& to) {
  std::error_code error;
  return fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
}

// The software's directory as a user has it after copying the bundle in:
// the software, the real video library (here the stand-in), the overlay,
// FreeType and the font.
void InstallBundle(const ScopedTempDir& dir) {
  const WindowsBuild& b = Build();
  ASSERT_TRUE(CopyTo(b.Software(), dir.File(kSoftwareName)));
  ASSERT_TRUE(CopyTo(b.StandinDll(), dir.File(kVideoLibraryDll)));
  ASSERT_TRUE(CopyTo(b.zamow32, dir.File(kOverlayDll)));
  ASSERT_TRUE(CopyTo(b.FreetypeDll(), dir.File(kFreetypeDll)));
  dir.CopyFont();
}

// ---------------------------------------------------------------------------
// Import tables, as the object tools read them

// Imported function names by library name, in the order of the table.
typedef std::map<std::string, std::vector<std::string>> ImportTable;

ImportTable ReadImports(const std::string& file) {
  ImportTable table;
  RunResult dump = RunProgram(".", {Build().objdump, "-p", file});
  EXPECT_EQ(dump.status, 0) << dump.output;
  std::istringstream lines(dump.output);
  std::string line, library;
  const std::string kDllName = "\tDLL Name: ";
  while (std::getline(lines, line)) {
    if (line.compare(0, kDllName.size(), kDllName) == 0) {
      library = line.substr(kDllName.size());
      table[library];
      continue;
    }
    if (line.empty()) library.clear();
    if (library.empty()) continue;
    // "\t<vma>\t  <hint>  <name>" below the heading "\tvma:  Hint/Ord Member-Name Bound-To"
    std::istringstream fields(line);
    std::string vma, hint, name;
    if (fields >> vma >> hint >> name && vma != "vma:") table[library].push_back(name);
  }
  return table;
}

// The 41 decorated names "_<word><Fn>@n", in the byte order the loader sorts them.
std::vector<std::string> DecoratedNames(const char* word) {
  std::vector<std::string> names;
#define DECORATED_NAME(name, words) names.push_back(std::string("_") + word + #name "@" + std::to_string(4 * words));
  VIDEO_LIBRARY_FUNCTIONS(DECORATED_NAME)
#undef DECORATED_NAME
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

// Where two files of equal length differ, as 4-byte words: each starts at a
// differing byte and covers the three bytes after it. No letter of "Bink"
// equals the letter of "Zamo" at its place, in any case, so a word that the
// patcher rewrote starts exactly at its first byte.
std::vector<size_t> ChangedWords(const std::string& before, const std::string& after) {
  std::vector<size_t> offsets;
  for (size_t i = 0; i < before.size() && i < after.size(); ++i) {
    if (before[i] == after[i]) continue;
    offsets.push_back(i);
    i += 3;
  }
  return offsets;
}

// The patcher's whole output for one run that finds its target and companions.
std::string PatcherOutput(const std::string& target_path, const char* outcome) {
  return std::string("Subtitle Patch for Bink Videos\n\n") + " \n" + " \n" + " \n" + " \n\n" + "Patching \"" +
         target_path + "\"...\n" + "Patch " + outcome + " successfully.\n";
}

// ---------------------------------------------------------------------------
// Destinations

// The dump files a run wrote, by name.
std::vector<std::string> DumpNames(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir, error))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The frame number in "copy-NNN-frame-NNNN.raw".
uint32_t DumpFrame(const std::string& name) {
  return static_cast<uint32_t>(strtoul(name.substr(name.find("frame-") + 6).c_str(), nullptr, 10));
}

uint32_t DumpCopyIndex(const std::string& name) {
  return static_cast<uint32_t>(strtoul(name.substr(strlen("copy-")).c_str(), nullptr, 10));
}

struct Rectangle {
  uint32_t x_bytes, y, width_bytes, rows;
  bool Contains(uint32_t row, uint32_t byte) const {
    return row >= y && row < y + rows && byte >= x_bytes && byte < x_bytes + width_bytes;
  }
};

// ---------------------------------------------------------------------------
// The scenarios

struct ChainCase {
  const char* name;
  uint32_t pitch, height, flags;  // bytes, rows, copy flags (bytes per pixel of the picture)
  uint32_t x, y;                  // where the stand-in paints its 320 x 200 picture
  uint32_t buffers;
  const char* frames;
  const char* subtitles;  // null: no subtitle file beside the movie
  bool movie_exists;      // false: the video library can't open it
  bool shows_text;        // some destination has subtitle pixels in its band
};

const char kFourCues[] =
    "{100}{150}Where are you going?\n"
    "{150}{200}Wherever the road takes me, as long as it leads away from this town and its long, grey winters\n"
    "{170}{180}This cue is never shown\n"
    "{300}{300}Goodbye\n";

// The same file as a Windows editor saves it.
const char kFourCuesWindowsLineEnds[] =
    "{100}{150}Where are you going?\r\n"
    "{150}{200}Wherever the road takes me, as long as it leads away from this town and its long, grey winters\r\n"
    "{170}{180}This cue is never shown\r\n"
    "{300}{300}Goodbye\r\n";

const char kLatinCues[] =
    "{50}{90}Caf\xE9 cr\xE8me, na\xEFve fa\xE7"
    "ade: \xBFQu\xE9 pasa, se\xF1or?\n"
    "{90}{120}Two lines of text at sixteen bits, since a line of this height holds only eighty characters\n";

const char kThreeLineCue[] =
    "{10}{40}At twelve hundred rows a line holds seventy-nine characters, so a text of this length, which goes on "
    "and on past two full lines of words, has to be wrapped into three lines at the bottom of the frame\n";

const char kOneCue[] = "{10}{40}Nothing of this is drawn at twenty-four bits\n";

const ChainCase kChainCases[] = {
    {"FourCueSequenceAt480Rows", 2560, 480, 4, 160, 100, 1, "1,2,99,100,101,149,150,170,200,201,300,301", kFourCues,
     true, true},
    {"WindowsLineEndsInTheSubtitleFile", 2560, 480, 4, 160, 100, 1, "1,100,150,200,300", kFourCuesWindowsLineEnds, true,
     true},
    {"SixteenBitsAt768Rows", 2048, 768, 2, 352, 200, 1, "1,50,60,90,91,120", kLatinCues, true, true},
    {"ThreeLinesAt1200Rows", 6400, 1200, 4, 640, 400, 1, "1,10,11,40", kThreeLineCue, true, true},
    {"TwentyFourBitsDrawNothing", 1920, 480, 3, 160, 100, 1, "1,10,11", kOneCue, true, false},
    {"PaddedPitchCentresOnTheDisplayWidth", 2816, 480, 4, 192, 100, 1, "1,100,150,151,200,300", kFourCues, true, true},
    {"AlternatingBuffers", 2560, 480, 4, 160, 100, 2, "1,2,99,100,101,102,150,151,200,201,300,301", kFourCues, true,
     true},
    {"NoSubtitleFile", 2560, 480, 4, 160, 100, 1, "1,100,150", nullptr, true, false},
    {"FailedOpen", 2560, 480, 4, 160, 100, 1, "1,100,150", kFourCues, false, false},
};

void PrintTo(const ChainCase& c, std::ostream* out) { *out << c.name; }

std::vector<std::string> ScenarioArgs(const ChainCase& c, const std::string& movie, const std::string& raw_dir) {
  return {"--pitch",   std::to_string(c.pitch),
          "--height",  std::to_string(c.height),
          "--flags",   std::to_string(c.flags),
          "--at",      std::to_string(c.x) + "," + std::to_string(c.y),
          "--buffers", std::to_string(c.buffers),
          "--frames",  c.frames,
          "--raw",     raw_dir,
          movie};
}

// Writes the case's movie (when it exists) and subtitle file into `dir` and
// returns the movie's file name.
std::string WriteMovie(const ScopedTempDir& dir, const ChainCase& c) {
  const std::string movie = std::string(c.name) + ".bik";
  if (c.movie_exists) dir.Write(movie, "stand-in movie\n");
  if (c.subtitles) {
    std::string subtitles = movie;
    subtitles.back() = 's';
    dir.Write(subtitles, c.subtitles);
  }
  return movie;
}

Rectangle PictureOf(const ChainCase& c) {
  Scenario s;
  s.flags = c.flags;
  const uint32_t bytes_per_pixel = ScenarioBytesPerPixel(s);
  return Rectangle{c.x * bytes_per_pixel, c.y, kStandinMovieWidth * bytes_per_pixel, kStandinMovieRows};
}

void ExpectForwardingPassed(const RunResult& run) {
  EXPECT_EQ(run.status, 0) << run.output;
  const char* const kWhen[] = {"before the open", "after the open", "after the close"};
  for (const char* when : kWhen) {
    const std::string passed = std::string("forwarding ") + when + ": " + std::to_string(kForwardingFunctions) +
                               " of " + std::to_string(kForwardingFunctions) + " passed\n";
    EXPECT_NE(run.output.find(passed), std::string::npos) << run.output;
  }
  EXPECT_NE(run.output.find("stack check: works"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(", failed: 0\n"), std::string::npos) << run.output;
}

// ---------------------------------------------------------------------------
// 1. The patcher on the stand-in software

TEST(PatcherOnStandinSoftware, RenamesOnlyTheImportsAndRevertRestoresThem) {
  REQUIRE_WINDOWS_BUILD();
  ScopedTempDir dir;
  InstallBundle(dir);
  const std::string target = dir.File(kSoftwareName);
  const std::string original = ReadFileBytes(target);
  const ImportTable original_imports = ReadImports(target);
  ASSERT_EQ(original_imports.count(kVideoLibraryDll), 1u) << "the stand-in software imports from binkw32.dll";
  ASSERT_EQ(Sorted(original_imports.at(kVideoLibraryDll)), DecoratedNames("Bink"));

  RunResult apply = RunWindows(dir.path(), Build().patcher, {kSoftwareName});
  EXPECT_EQ(apply.status, 0);
  EXPECT_EQ(apply.output, PatcherOutput(std::string("./") + kSoftwareName, "applied"));

  // Only whole "Bink" words changed, each to "Zamo": the library's name and
  // the 41 function names of the import table, and nothing else.
  const std::string patched = ReadFileBytes(target);
  ASSERT_EQ(patched.size(), original.size());
  const std::vector<size_t> changed = ChangedWords(original, patched);
  EXPECT_EQ(changed.size(), 1u + DecoratedNames("Bink").size());
  for (size_t at : changed) {
    SCOPED_TRACE("changed word at byte " + std::to_string(at));
    EXPECT_TRUE(zamo::StartsWithNoCase(std::string_view(original).substr(at), "Bink"));
    EXPECT_EQ(patched.substr(at, 4), "Zamo");
  }

  const ImportTable patched_imports = ReadImports(target);
  EXPECT_EQ(patched_imports.count(kVideoLibraryDll), 0u);
  ASSERT_EQ(patched_imports.count("Zamow32.dll"), 1u);
  EXPECT_EQ(Sorted(patched_imports.at("Zamow32.dll")), DecoratedNames("Zamo"));
  for (const auto& [library, names] : original_imports) {
    if (library == kVideoLibraryDll) continue;
    ASSERT_EQ(patched_imports.count(library), 1u) << library;
    EXPECT_EQ(patched_imports.at(library), names) << library;
  }

  RunResult revert = RunWindows(dir.path(), Build().patcher, {"-u", kSoftwareName});
  EXPECT_EQ(revert.status, 0);
  EXPECT_EQ(revert.output, PatcherOutput(std::string("./") + kSoftwareName, "reverted"));

  // Every byte is back, except that each word now reads "Bink" in exactly
  // that letter case: the library's name comes back as "Binkw32.dll".
  std::string expected = original;
  for (size_t at : changed) expected.replace(at, 4, "Bink");
  const std::string reverted = ReadFileBytes(target);
  EXPECT_TRUE(reverted == expected) << DescribeByteDifference(reverted, expected, uint32_t(expected.size()));
  const ImportTable reverted_imports = ReadImports(target);
  ASSERT_EQ(reverted_imports.count("Binkw32.dll"), 1u);
  EXPECT_EQ(Sorted(reverted_imports.at("Binkw32.dll")), DecoratedNames("Bink"));
}

// ---------------------------------------------------------------------------
// 2. The patched chain against the overlay's code linked directly

// One software directory, patched once, for every scenario.
class PatchedChain : public testing::TestWithParam<ChainCase> {
 protected:
  static void SetUpTestSuite() {
    if (!Build().missing.empty()) return;
    software_dir_ = new ScopedTempDir;
    InstallBundle(*software_dir_);
    RunResult apply = RunWindows(software_dir_->path(), Build().patcher, {kSoftwareName});
    patched_ = apply.status == 0;
    if (!patched_) printf("patching failed:\n%s", apply.output.c_str());
  }
  static void TearDownTestSuite() {
    delete software_dir_;
    software_dir_ = nullptr;
  }

  static ScopedTempDir* software_dir_;
  static bool patched_;
};

ScopedTempDir* PatchedChain::software_dir_ = nullptr;
bool PatchedChain::patched_ = false;

TEST_P(PatchedChain, DestinationsMatchTheOverlayLinkedDirectly) {
  REQUIRE_WINDOWS_BUILD();
  ASSERT_TRUE(patched_);
  const ChainCase& c = GetParam();
  const ScopedTempDir& dir = *software_dir_;
  const std::string movie = WriteMovie(dir, c);
  // Each run writes its destinations into a folder of its own.
  const std::string runs[] = {"chain", "direct", "host"};
  for (const std::string& run : runs) fs::create_directories(dir.File(std::string(c.name) + "-" + run));
  auto raw_dir = [&c](const std::string& run) { return std::string(c.name) + "-" + run; };

  // The patched software with zamow32.dll, the stand-in binkw32.dll and FreeType.
  std::vector<std::string> chain_args = ScenarioArgs(c, movie, raw_dir("chain"));
  chain_args.insert(chain_args.begin(), "--forwarding");
  RunResult chain = RunWindows(dir.path(), dir.File(kSoftwareName), chain_args);
  ExpectForwardingPassed(chain);
  EXPECT_NE(chain.output.find(c.movie_exists ? ": a movie\n" : ": no movie\n"), std::string::npos) << chain.output;

  // The overlay's code inside a Windows program, with the same FreeType build.
  RunResult direct = RunWindows(dir.path(), Build().Direct(), ScenarioArgs(c, movie, raw_dir("direct")));
  EXPECT_EQ(direct.status, 0) << direct.output;

  // The host build's overlay with the host's FreeType.
  std::vector<std::string> host_argv = ScenarioArgs(c, movie, raw_dir("host"));
  host_argv.insert(host_argv.begin(), E2E_HOST_OVERLAY_DIRECT);
  RunResult host = RunProgram(dir.path(), host_argv);
  EXPECT_EQ(host.status, 0) << host.output;

  const std::vector<std::string> names = DumpNames(dir.File(raw_dir("chain")));
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(DumpNames(dir.File(raw_dir("direct"))), names);
  EXPECT_EQ(DumpNames(dir.File(raw_dir("host"))), names);

  const Rectangle picture = PictureOf(c);
  const uint32_t band_row = c.height * 9 / 10;
  bool text_seen = false;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string got = ReadFileBytes(dir.File(raw_dir("chain") + "/" + name));
    const std::string direct_dump = ReadFileBytes(dir.File(raw_dir("direct") + "/" + name));
    const std::string host_dump = ReadFileBytes(dir.File(raw_dir("host") + "/" + name));
    ASSERT_EQ(got.size(), size_t(c.pitch) * c.height);
    EXPECT_EQ(DescribeByteDifference(got, direct_dump, c.pitch), "") << "chain against the overlay linked into Windows";
    EXPECT_EQ(DescribeByteDifference(got, host_dump, c.pitch), "") << "chain against the host build";

    // Not all three wrong alike: the first buffer is blanked once outside the
    // picture, and the band holds subtitle pixels only where a cue was shown.
    const bool first_buffer = DumpCopyIndex(name) % c.buffers == 0;
    size_t unblanked = 0;
    for (uint32_t row = 0; row < c.height; ++row) {
      for (uint32_t byte = 0; byte < c.pitch; ++byte) {
        const uint8_t value = uint8_t(got[size_t(row) * c.pitch + byte]);
        if (picture.Contains(row, byte)) continue;
        if (row >= band_row && value != 0 && value != kScenarioFillByte) text_seen = true;
        if (first_buffer && row < band_row && value != 0) ++unblanked;
      }
    }
    EXPECT_EQ(unblanked, 0u) << "bytes above the band that the one blanking missed";
  }
  EXPECT_EQ(text_seen, c.shows_text);
  std::error_code error;
  for (const std::string& run : runs) fs::remove_all(dir.File(raw_dir(run)), error);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, PatchedChain, testing::ValuesIn(kChainCases),
                         [](const testing::TestParamInfo<ChainCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// 3. Without the patch the bundle changes nothing

TEST(UnpatchedSoftware, ShowsNoSubtitlesBeforePatchingAndAfterReverting) {
  REQUIRE_WINDOWS_BUILD();
  ScopedTempDir dir;
  InstallBundle(dir);
  const ChainCase& c = kChainCases[0];
  const std::string movie = WriteMovie(dir, c);
  const Rectangle picture = PictureOf(c);

  const char* const kStates[] = {"never patched", "patched, then reverted"};
  for (const char* state : kStates) {
    SCOPED_TRACE(state);
    if (state == kStates[1]) {
      ASSERT_EQ(RunWindows(dir.path(), Build().patcher, {kSoftwareName}).status, 0);
      ASSERT_EQ(RunWindows(dir.path(), Build().patcher, {"-u", kSoftwareName}).status, 0);
    }
    const std::string raw_dir = std::string("unpatched-") + (state == kStates[0] ? "0" : "1");
    fs::create_directories(dir.File(raw_dir));
    std::vector<std::string> args = ScenarioArgs(c, movie, raw_dir);
    args.insert(args.begin(), "--forwarding");
    RunResult run = RunWindows(dir.path(), dir.File(kSoftwareName), args);
    ExpectForwardingPassed(run);

    // Straight to the stand-in: the buffer keeps what the software put there,
    // and only the picture of the frame is painted over it.
    const std::vector<std::string> names = DumpNames(dir.File(raw_dir));
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
      SCOPED_TRACE(name);
      const uint32_t frame = DumpFrame(name);
      std::string expected(size_t(c.pitch) * c.height, char(kScenarioFillByte));
      for (uint32_t row = 0; row < picture.rows; ++row)
        for (uint32_t byte = 0; byte < picture.width_bytes; ++byte)
          expected[size_t(picture.y + row) * c.pitch + picture.x_bytes + byte] =
              char(StandinPatternByte(frame, row, byte));
      EXPECT_EQ(DescribeByteDifference(ReadFileBytes(dir.File(raw_dir + "/" + name)), expected, c.pitch), "");
    }
  }
}

// ---------------------------------------------------------------------------
// 4. Bad input through the patched chain: it completes and forwards

struct HostileCase {
  const char* name;
  std::string subtitles;
  bool truncated_font;  // subfont.ttf cut to half its size
  const char* repitch;  // --repitch value, or null
};

// Bytes of every kind: NULs, CR without LF, numbers out of range, bytes
// above 127, a long line of them and a cue line longer than one read.
const char kGarbageStart[] =
    "\x00\xff\xfe{\x01}}{\r\r\n{99999999999}{-99999999999}\x80\x9f\xe9\n{\0\n{100}\x00{200}x\n";

const HostileCase kHostileCases[] = {
    {"GarbageSubtitleFile",
     std::string(kGarbageStart, sizeof kGarbageStart - 1) + std::string(5000, '\xee') + "\n{1}{2}" +
         std::string(9000, 'w') + "\n",
     false, nullptr},
    {"TruncatedFont", "{100}{300}Where are you going?\n", true, nullptr},
    {"PitchShrinksWithinTheMovie", "{100}{300}Where are you going?\n{150}{300}No\n", false, "3,1280"},
    {"PitchGrowsWithinTheMovie", "{100}{300}Where are you going?\n", false, "3,4096"},
};

TEST(HostileInputThroughThePatchedChain, CompletesForwardsAndMatchesTheOverlayLinkedDirectly) {
  REQUIRE_WINDOWS_BUILD();
  for (const HostileCase& c : kHostileCases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    InstallBundle(dir);
    if (c.truncated_font) {
      const std::string font = ReadFileBytes(dir.File("subfont.ttf"));
      dir.Write("subfont.ttf", font.substr(0, font.size() / 2));
    }
    ASSERT_EQ(RunWindows(dir.path(), Build().patcher, {kSoftwareName}).status, 0);
    dir.Write("movie.bik", "stand-in movie\n");
    dir.Write("movie.bis", c.subtitles);
    std::vector<std::string> args = {"--frames", "1,2,3,100,101,150,200,300,301"};
    if (c.repitch) args.insert(args.end(), {"--repitch", c.repitch});
    const std::string runs[] = {"chain", "direct"};
    for (const std::string& run : runs) {
      fs::create_directories(dir.File(run));
      std::vector<std::string> run_args = args;
      run_args.insert(run_args.end(), {"--raw", run, "movie.bik"});
      if (run == "chain") run_args.insert(run_args.begin(), "--forwarding");
      RunResult result = RunWindows(dir.path(), run == "chain" ? dir.File(kSoftwareName) : Build().Direct(), run_args);
      if (run == "chain") ExpectForwardingPassed(result);
      else EXPECT_EQ(result.status, 0) << result.output;
    }
    const std::vector<std::string> names = DumpNames(dir.File("chain"));
    ASSERT_EQ(names.size(), 9u);
    EXPECT_EQ(DumpNames(dir.File("direct")), names);
    for (const std::string& name : names) {
      SCOPED_TRACE(name);
      const std::string got = ReadFileBytes(dir.File("chain/" + name));
      EXPECT_EQ(DescribeByteDifference(got, ReadFileBytes(dir.File("direct/" + name)), 2560), "");
    }
  }
}

// ---------------------------------------------------------------------------
// 5. What the screen shows through the patched chain after every copy call

// The frames of a screen case, for --frames.
std::string FrameList(const ScreenCase& c) {
  std::string list;
  for (const ScreenStep& step : c.steps) list += (list.empty() ? "" : ",") + std::to_string(step.frame);
  return list;
}

TEST(PatchedChainScreen, ShowsTheActiveCueAloneAfterEveryCopy) {
  REQUIRE_WINDOWS_BUILD();
  ScopedTempDir dir;
  InstallBundle(dir);
  ASSERT_EQ(RunWindows(dir.path(), Build().patcher, {kSoftwareName}).status, 0);
  for (const ScreenCase& c : ScreenCases()) {
    SCOPED_TRACE(c.name);
    // Buffers of zeros, and the picture painted right of the buffer's last
    // byte, which is nowhere: every byte of a dump is the overlay's.
    auto args = [&](const std::string& frames, const std::string& raw) {
      return std::vector<std::string>{"--pitch",   std::to_string(c.pitch),
                                      "--height",  std::to_string(c.rows),
                                      "--at",      std::to_string(c.pitch) + ",0",
                                      "--fill",    "0",
                                      "--buffers", std::to_string(c.buffers),
                                      "--frames",  frames,
                                      "--raw",     raw};
    };
    dir.Write("screen.bik", "stand-in movie\n");
    dir.Write("screen.bis", c.subtitles);
    fs::remove_all(dir.File("chain"));
    fs::create_directories(dir.File("chain"));
    std::vector<std::string> chain_args = args(FrameList(c), "chain");
    chain_args.push_back("screen.bik");
    RunResult chain = RunWindows(dir.path(), dir.File(kSoftwareName), chain_args);
    ASSERT_EQ(chain.status, 0) << chain.output;

    // Each cue alone: the host build's overlay plays a movie whose one cue
    // starts on frame 1, with the same geometry.
    auto shown_alone = [&](uint32_t cue) {
      dir.Write("alone.bik", "stand-in movie\n");
      dir.Write("alone.bis", "{1}{2}" + CueText(c.subtitles, cue) + "\n");
      fs::remove_all(dir.File("alone"));
      fs::create_directories(dir.File("alone"));
      std::vector<std::string> argv = args("1", "alone");
      argv.insert(argv.begin(), E2E_HOST_OVERLAY_DIRECT);
      argv.push_back("alone.bik");
      RunResult alone = RunProgram(dir.path(), argv);
      EXPECT_EQ(alone.status, 0) << alone.output;
      const std::vector<std::string> names = DumpNames(dir.File("alone"));
      return names.size() == 1 ? ReadFileBytes(dir.File("alone/" + names[0])) : std::string();
    };

    const std::vector<std::string> names = DumpNames(dir.File("chain"));
    ASSERT_EQ(names.size(), c.steps.size());
    std::vector<std::string> held(c.buffers);
    for (size_t i = 0; i < names.size(); ++i) {
      const ScreenStep& step = c.steps[i];
      SCOPED_TRACE(names[i]);
      const std::string got = ReadFileBytes(dir.File("chain/" + names[i]));
      std::string expected;
      if (step.shows == kAsBefore) {
        expected = held[i % c.buffers];
      } else if (step.shows == kBlank) {
        expected.assign(size_t(c.pitch) * c.rows, '\0');
      } else {
        expected = shown_alone(step.shows);
      }
      EXPECT_EQ(DescribeByteDifference(got, expected, c.pitch), "");
      held[i % c.buffers] = got;
    }
  }
}

// ---------------------------------------------------------------------------
// 6. The probe's DLL in the patched chain: the product's pixels, and a record
//    of what the software did

const char kProbeRecordFile[] = "zamo-probe.txt";

// One run of the stand-in software: its movies one after another, each with
// its own options (standin_software's --then), and the lines the probe must
// record for what it did.
struct ProbeCase {
  const char* name;
  std::vector<std::vector<std::string>> movies;            // scenario options, the movie's name last
  std::vector<std::pair<std::string, std::string>> files;  // written into the directory first
  std::string lines;
};

const char kProbeFourCues[] =
    "{100}{150}Where are you going?\n"
    "{150}{200}Wherever the road takes me\n"
    "{170}{180}This cue is never shown\n"
    "{300}{300}Goodbye\n";

const ProbeCase kProbeCases[] = {
    {"SkippedCopies",
     {{"--pitch", "2560", "--height", "480", "--flags", "4", "--at", "160,100", "--frames",
       "1-99,101-149,151-169,171-300", "skips.bik"}},
     {{"skips.bik", "stand-in movie\n"}, {"skips.bis", kProbeFourCues}},
     "open skips.bik: subtitles skips.bis (4 cues)\n"
     "copy skips.bik: buffer pitch 2560, height 480, 32 bits (640x480); movie at 160,100; flags 0x00000004\n"
     "close skips.bik: 297 copies, first frame 1, last frame 300; 3 frames skipped in 3 gaps: 100, 150, 170; "
     "0 backwards; 0 repeated; 1 destination\n"
     "missed skips.bik: cue 1 (line 1) starts on frame 100, which was never copied: it was not shown\n"
     "missed skips.bik: cue 2 (line 2) starts on frame 150, which was never copied: it was not shown\n"
     "missed skips.bik: cue 3 (line 3) starts on frame 170, which was never copied: it was not shown\n"},
    {"BackwardsFramesAtSixteenBits",
     {{"--pitch", "2048", "--height", "768", "--flags", "2", "--at", "352,200", "--frames",
       "1,50-60,55,56,90,91,120,100", "back.bik"}},
     {{"back.bik", "stand-in movie\n"}, {"back.bis", kLatinCues}},
     "open back.bik: subtitles back.bis (2 cues)\n"
     "copy back.bik: buffer pitch 2048, height 768, 16 bits (1024x768); movie at 352,200; flags 0x00000002\n"
     "close back.bik: 18 copies, first frame 1, last frame 100; 109 frames skipped in 3 gaps: 2-49, 57-89, 92-119; "
     "2 backwards: 60 to 55, 120 to 100; 0 repeated; 1 destination\n"},
    {"TwoDestinationsInTurn",
     {{"--pitch", "2560", "--height", "480", "--flags", "4", "--at", "160,100", "--buffers", "2", "--frames",
       "1-12,12,12,13", "flip.bik"}},
     {{"flip.bik", "stand-in movie\n"}, {"flip.bis", "{5}{9}One buffer, then the other\n"}},
     "open flip.bik: subtitles flip.bis (1 cue)\n"
     "copy flip.bik: buffer pitch 2560, height 480, 32 bits (640x480); movie at 160,100; flags 0x00000004\n"
     "close flip.bik: 15 copies, first frame 1, last frame 13; 0 frames skipped in 0 gaps; 0 backwards; "
     "2 repeated; 2 destinations\n"},
    {"GeometryChangesBetweenMovies",
     {{"--pitch", "2560", "--height", "480", "--flags", "4", "--at", "160,100", "--frames", "1-3", "first.bik"},
      {"--pitch", "6400", "--height", "1200", "--flags", "4", "--at", "640,400", "--frames", "1,10,11,40",
       "second.bik"}},
     {{"first.bik", "stand-in movie\n"}, {"second.bik", "stand-in movie\n"}, {"second.bis", kThreeLineCue}},
     "open first.bik: subtitles first.bis (no subtitle file)\n"
     "copy first.bik: buffer pitch 2560, height 480, 32 bits (640x480); movie at 160,100; flags 0x00000004\n"
     "close first.bik: 3 copies, first frame 1, last frame 3; 0 frames skipped in 0 gaps; 0 backwards; "
     "0 repeated; 1 destination\n"
     "open second.bik: subtitles second.bis (1 cue)\n"
     "copy second.bik: buffer pitch 6400, height 1200, 32 bits (1600x1200); movie at 640,400; flags 0x00000004\n"
     "close second.bik: 4 copies, first frame 1, last frame 40; 36 frames skipped in 2 gaps: 2-9, 12-39; "
     "0 backwards; 0 repeated; 1 destination\n"},
    {"MovieTheLibraryCantOpen",
     {{"--frames", "1,2,3", "gone.bik"}},
     {{"gone.bis", "{2}{3}Never seen\n"}},
     "open gone.bik: subtitles gone.bis (1 cue); the video library opened no movie\n"
     "copy gone.bik: buffer pitch 2560, height 480, 32 bits (640x480); movie at 0,0; flags 0x00000004\n"
     "close gone.bik: 3 copies; 1 destination\n"
     "missed gone.bik: cue 1 (line 1) starts on frame 2, which was never copied: it was not shown\n"},
};

void PrintTo(const ProbeCase& c, std::ostream* out) { *out << c.name; }

// The software's arguments: each movie's options with its own dump folder.
std::vector<std::string> ProbeRunArgs(const ProbeCase& c, const std::string& run) {
  std::vector<std::string> args;
  for (size_t m = 0; m < c.movies.size(); ++m) {
    if (m) args.push_back("--then");
    std::vector<std::string> movie = c.movies[m];
    movie.insert(movie.end() - 1, {"--raw", run + "-" + std::to_string(m)});
    if (m == 0) movie.insert(movie.begin(), "--forwarding");
    args.insert(args.end(), movie.begin(), movie.end());
  }
  return args;
}

// Every destination of a run against those of the run `want`, byte for byte.
void ExpectSameDestinations(const ScopedTempDir& dir, const ProbeCase& c, const std::string& got,
                            const std::string& want) {
  for (size_t m = 0; m < c.movies.size(); ++m) {
    SCOPED_TRACE("movie " + std::to_string(m + 1));
    const std::string got_dir = got + "-" + std::to_string(m), want_dir = want + "-" + std::to_string(m);
    const std::vector<std::string> names = DumpNames(dir.File(want_dir));
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(DumpNames(dir.File(got_dir)), names);
    const std::vector<std::string>& options = c.movies[m];
    const auto pitch = std::find(options.begin(), options.end(), "--pitch");
    const uint32_t row_bytes = pitch == options.end() ? 2560 : uint32_t(std::stoul(*(pitch + 1)));
    for (const std::string& name : names) {
      SCOPED_TRACE(name);
      EXPECT_EQ(DescribeByteDifference(ReadFileBytes(dir.File(got_dir + "/" + name)),
                                       ReadFileBytes(dir.File(want_dir + "/" + name)), row_bytes),
                "");
    }
  }
}

class ProbeChain : public testing::TestWithParam<ProbeCase> {
 protected:
  // The bundle with the product's DLL, patched; each case swaps the probe's in.
  static void SetUpTestSuite() {
    if (!Build().missing.empty()) return;
    software_dir_ = new ScopedTempDir;
    InstallBundle(*software_dir_);
    patched_ = RunWindows(software_dir_->path(), Build().patcher, {kSoftwareName}).status == 0;
  }
  static void TearDownTestSuite() {
    delete software_dir_;
    software_dir_ = nullptr;
  }

  // Plays the case with `dll` as zamow32.dll; the dumps in <run>-<movie>.
  RunResult PlayWith(const ProbeCase& c, const std::string& dll, const std::string& run) {
    const ScopedTempDir& dir = *software_dir_;
    EXPECT_TRUE(CopyTo(dll, dir.File(kOverlayDll)));
    for (size_t m = 0; m < c.movies.size(); ++m) fs::create_directories(dir.File(run + "-" + std::to_string(m)));
    return RunWindows(dir.path(), dir.File(kSoftwareName), ProbeRunArgs(c, run));
  }

  static ScopedTempDir* software_dir_;
  static bool patched_;
};

ScopedTempDir* ProbeChain::software_dir_ = nullptr;
bool ProbeChain::patched_ = false;

TEST_P(ProbeChain, DrawsAsTheProductAndRecordsWhatTheSoftwareDid) {
  REQUIRE_WINDOWS_BUILD();
  ASSERT_TRUE(patched_);
  const ProbeCase& c = GetParam();
  const ScopedTempDir& dir = *software_dir_;
  for (const auto& [name, bytes] : c.files) dir.Write(name, bytes);
  std::error_code error;
  fs::remove(dir.File(kProbeRecordFile), error);

  const RunResult product = PlayWith(c, Build().zamow32, std::string(c.name) + "-product");
  ExpectForwardingPassed(product);
  EXPECT_FALSE(fs::exists(dir.File(kProbeRecordFile))) << "the product writes no record";

  const RunResult probe = PlayWith(c, Build().zamow32_probe, std::string(c.name) + "-probe");
  ExpectForwardingPassed(probe);
  ExpectSameDestinations(dir, c, std::string(c.name) + "-probe", std::string(c.name) + "-product");
  // The platform's text mode: CR LF line ends, which the tools read alike.
  const std::string record = ReadFileBytes(dir.File(kProbeRecordFile));
  EXPECT_EQ(record, WithLineEnds(c.lines, "\r\n"));
  printf("%s's record:\n%s", c.name, FoldLineEnds(record).c_str());
  fs::rename(dir.File(kProbeRecordFile), dir.File(std::string(c.name) + "-" + kProbeRecordFile), error);
}

// A working directory where the record can't be written: the software plays
// and every destination byte is the product's. The shipped probe meets a
// folder where its file would be; the probe's exports in a program of their
// own have their file operations fail, at the open and at every write.
TEST_P(ProbeChain, UnwritableRecordChangesNothingTheSoftwareSees) {
  REQUIRE_WINDOWS_BUILD();
  ASSERT_TRUE(patched_);
  const ProbeCase& c = GetParam();
  const ScopedTempDir& dir = *software_dir_;
  for (const auto& [name, bytes] : c.files) dir.Write(name, bytes);
  const std::string base = std::string(c.name) + "-unwritable";
  const RunResult product = PlayWith(c, Build().zamow32, base + "-product");
  ExpectForwardingPassed(product);

  std::error_code error;
  fs::remove_all(dir.File(kProbeRecordFile), error);
  fs::create_directory(dir.File(kProbeRecordFile));
  const RunResult probe = PlayWith(c, Build().zamow32_probe, base + "-probe");
  ExpectForwardingPassed(probe);
  ExpectSameDestinations(dir, c, base + "-probe", base + "-product");
  EXPECT_TRUE(fs::is_directory(dir.File(kProbeRecordFile)) && fs::is_empty(dir.File(kProbeRecordFile)));
  fs::remove_all(dir.File(kProbeRecordFile), error);

  // The seam, on the first movie alone (probe_direct plays one).
  std::vector<std::string> first = c.movies[0];
  for (const char* how : {"open", "write"}) {
    SCOPED_TRACE(std::string("the record's ") + how + " fails");
    const std::string run = base + "-" + how;
    fs::create_directories(dir.File(run + "-0"));
    std::vector<std::string> args = {"--record-fails", how};
    args.insert(args.end(), first.begin(), first.end() - 1);
    args.insert(args.end(), {"--raw", run + "-0", first.back()});
    const RunResult direct = RunWindows(dir.path(), Build().ProbeDirect(), args);
    EXPECT_EQ(direct.status, 0) << direct.output;
    ProbeCase one = c;
    one.movies.resize(1);
    ExpectSameDestinations(dir, one, run, base + "-product");
    EXPECT_FALSE(fs::exists(dir.File(kProbeRecordFile)));
  }
}

INSTANTIATE_TEST_SUITE_P(Plays, ProbeChain, testing::ValuesIn(kProbeCases),
                         [](const testing::TestParamInfo<ProbeCase>& info) { return std::string(info.param.name); });

}  // namespace
