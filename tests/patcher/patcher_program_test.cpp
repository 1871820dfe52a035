// The built patcher run as a user runs it, in a directory of its own: its
// whole standard output, its exit status and the target's bytes afterwards.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

// Starts the real patcher as a child process and checks it only from outside: the text it prints,
// its exit status and the bytes left on disk. A test fills a fresh temporary directory, passes the
// arguments to RunPatcher and compares the result with text put together from the constants and
// small helpers at the top. Argument handling and file contents are driven by tables of cases,
// each run by one parameterized test body, while the long-path tests compute their path lengths by
// hand. Whole outputs are compared, so an extra, absent or reordered line fails a test.
const char kBanner[] = "Subtitle Patch for Bink Videos\n\n \n \n \n \n\n";
// Expected after every failure to open the target as well as after an empty command line, with
// exit status 1 in both.
const char kUsage[] =
    " USAGE: patcher [-u] [-d <Software Directory>] <Software Binary>\n"
    "  -u: uninstall the previously installed patch (revert changes)\n"
    "  -d: source path of the software to be patched\n";
const char kApplied[] = "Patch applied successfully.\n";
const char kReverted[] = "Patch reverted successfully.\n";

std::string Missing(const std::string& path) { return "WARNING: " + path + " could not be found.\n"; }
std::string Patching(const std::string& path) { return "Patching \"" + path + "\"...\n"; }
// Takes the binary as typed on the command line, whereas Patching and Missing take the path joined
// to the directory.
std::string OpenError(const std::string& binary) { return "ERROR: Could not open file \"" + binary + "\".\n"; }

struct ProgramRun {
  std::string output;
  // -1 when no pipe could be made or the child did not exit normally, and 127 when the patcher
  // could not be started. Neither equals the 0 or 1 that the tests expect.
  int status;
};

// Runs the patcher in `directory` with the program name "patcher".
ProgramRun RunPatcher(const std::string& directory, const std::vector<std::string>& arguments) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return {"pipe failed", -1};
  pid_t child = fork();
  if (child == 0) {
    close(pipe_ends[0]);
    // Only standard output goes into the pipe; standard error stays that of the test.
    dup2(pipe_ends[1], STDOUT_FILENO);
    close(pipe_ends[1]);
    // execv wants a null-terminated array of mutable pointers. They point into `arguments`, which
    // the child has as its own copy after fork.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>("patcher"));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // The directory is changed in the child alone, so the test process keeps its own.
    // PATCHER_BINARY is resolved after the change, so a relative path would be looked up inside
    // the test's directory. execv returns only when it fails.
    if (chdir(directory.c_str()) == 0) execv(PATCHER_BINARY, argv.data());
    // _exit skips the exit handlers and the flushing of stdio buffers copied from the test
    // process, which would otherwise be written twice.
    _exit(127);
  }
  // The parent has to drop its own write end, or the read loop below would never see the end of
  // the output.
  close(pipe_ends[1]);
  ProgramRun run = {"", -1};
  char buffer[4096];
  // The pipe is drained before the wait: a child that filled the pipe while the parent sat in
  // waitpid would block forever.
  for (ssize_t got; (got = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) run.output.append(buffer, got);
  close(pipe_ends[0]);
  int wait_status = 0;
  if (waitpid(child, &wait_status, 0) == child && WIFEXITED(wait_status)) run.status = WEXITSTATUS(wait_status);
  return run;
}

// ASSERT_EQ returns from this helper only, so the calling test is marked as failed but runs on.
void MakeDirectory(const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << path; }

// The bytes written are not a library: the tests rely on these files only being there, which keeps
// the warnings out of the expected output.
void AddCompanions(const ScopedTempDir& dir, const std::string& sub = "") {
  for (const char* name : {"binkw32.dll", "zamow32.dll", "freetype6.dll"}) {
    dir.Write(sub.empty() ? name : sub + "/" + name, "companion");
  }
}

// ---- The command line ----

struct ArgumentCase {
  // Becomes part of the test's name, so it must be unique in its table and made of letters, digits
  // and underscores.
  const char* name;
  std::vector<std::string> arguments;
  std::vector<std::string> directories;                    // made first, in the working directory
  std::vector<std::string> companions;                     // files made in the working directory
  std::vector<std::pair<std::string, std::string>> files;  // path, bytes
  std::string expected_output;                             // after the banner
  int expected_status;
  // Only the files listed here are compared. Listing one that must stay unchanged shows that the
  // patcher left it alone.
  std::vector<std::pair<std::string, std::string>> expected_files;
};

// The same order as the warnings in kAllMissing, which is the order the patcher is expected to
// print them in.
const std::vector<std::string> kAllCompanions = {"binkw32.dll", "zamow32.dll", "freetype6.dll"};
const std::string kAllMissing = Missing("./binkw32.dll") + Missing("./zamow32.dll") + Missing("./freetype6.dll");

// The expected paths show how the join works: without -d the directory is "./" and the binary
// follows directly, while a given directory gets a slash even if it ends in one, so "sub/" and
// "game.exe" give "sub//game.exe". Without a binary the joined path is just "./", and the error
// names an empty file. Cases with the same file name in two places check which of the two is
// patched.
std::vector<ArgumentCase> ArgumentCases() {
  return {
      {"NoArgumentPrintsOnlyTheUsage", {}, {}, {}, {{"game.exe", "Bink"}}, kUsage, 1, {{"game.exe", "Bink"}}},
      {"SingleBinaryWithAllCompanions",
       {"game.exe"},
       {},
       kAllCompanions,
       {{"game.exe", "_BinkOpen@8"}},
       Patching("./game.exe") + kApplied,
       0,
       {{"game.exe", "_ZamoOpen@8"}}},
      {"OnlyRevertOpensTheDirectoryItself",
       {"-u"},
       {},
       kAllCompanions,
       {},
       Patching("./") + OpenError("") + kUsage,
       1,
       {}},
      {"UpperCaseOptions",
       {"-D", "sub", "-U", "game.exe"},
       {"sub"},
       {"sub/binkw32.dll", "sub/zamow32.dll", "sub/freetype6.dll"},
       {{"sub/game.exe", "ZamoW32.DLL"}},
       Patching("sub/game.exe") + kReverted,
       0,
       {{"sub/game.exe", "BinkW32.DLL"}}},
      {"OtherOptionIsTheBinary",
       {"-x"},
       {},
       kAllCompanions,
       {{"-x", "Bink"}},
       Patching("./-x") + kApplied,
       0,
       {{"-x", "Zamo"}}},
      {"DirectoryOptionLastIsIgnored",
       {"game.exe", "-d"},
       {},
       kAllCompanions,
       {{"game.exe", "Bink"}},
       Patching("./game.exe") + kApplied,
       0,
       {{"game.exe", "Zamo"}}},
      {"DirectoryOptionLastKeepsAnEarlierDirectory",
       {"-d", "sub", "game.exe", "-D"},
       {"sub"},
       {"sub/binkw32.dll", "sub/zamow32.dll", "sub/freetype6.dll"},
       {{"sub/game.exe", "Bink"}, {"game.exe", "Bink"}},
       Patching("sub/game.exe") + kApplied,
       0,
       {{"sub/game.exe", "Zamo"}, {"game.exe", "Bink"}}},
      {"DirectoryOptionTakesRevertAsTheDirectory",
       {"-d", "-u", "game.exe"},
       {"-u"},
       {"-u/binkw32.dll", "-u/zamow32.dll", "-u/freetype6.dll"},
       {{"-u/game.exe", "Bink"}, {"game.exe", "Bink"}},
       Patching("-u/game.exe") + kApplied,
       0,
       {{"-u/game.exe", "Zamo"}, {"game.exe", "Bink"}}},
      {"TwoFileNamesPatchOnlyTheLast",
       {"first.exe", "second.exe"},
       {},
       kAllCompanions,
       {{"first.exe", "Bink"}, {"second.exe", "Bink"}},
       Patching("./second.exe") + kApplied,
       0,
       {{"first.exe", "Bink"}, {"second.exe", "Zamo"}}},
      {"RevertGivenTwice",
       {"-u", "-u", "game.exe"},
       {},
       kAllCompanions,
       {{"game.exe", "Zamo"}},
       Patching("./game.exe") + kReverted,
       0,
       {{"game.exe", "Bink"}}},
      {"AllCompanionsMissingInTheirOrder",
       {"game.exe"},
       {},
       {},
       {{"game.exe", "Bink"}},
       kAllMissing + Patching("./game.exe") + kApplied,
       0,
       {{"game.exe", "Zamo"}}},
      {"SomeCompanionsMissing",
       {"game.exe"},
       {},
       {"zamow32.dll"},
       {{"game.exe", "Bink"}},
       Missing("./binkw32.dll") + Missing("./freetype6.dll") + Patching("./game.exe") + kApplied,
       0,
       {{"game.exe", "Zamo"}}},
      {"MissingCompanionsShowTheJoinedPath",
       {"-d", "sub/", "game.exe"},
       {"sub"},
       {"sub/freetype6.dll"},
       {{"sub/game.exe", "Bink"}},
       Missing("sub//binkw32.dll") + Missing("sub//zamow32.dll") + Patching("sub//game.exe") + kApplied,
       0,
       {{"sub/game.exe", "Zamo"}}},
  };
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. A failure then shows the case's name instead of a dump of its bytes.
void PrintTo(const ArgumentCase& c, std::ostream* os) { *os << c.name; }

class ArgumentTest : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(ArgumentTest, OutputStatusAndFiles) {
  const ArgumentCase& c = GetParam();
  ScopedTempDir dir;
  // Directories come first because companions and files may be placed inside them.
  for (const std::string& sub : c.directories) MakeDirectory(dir.File(sub));
  for (const std::string& companion : c.companions) dir.Write(companion, "companion");
  for (const auto& file : c.files) dir.Write(file.first, file.second);
  ProgramRun run = RunPatcher(dir.path(), c.arguments);
  EXPECT_EQ(run.output, kBanner + c.expected_output);
  EXPECT_EQ(run.status, c.expected_status);
  for (const auto& file : c.expected_files) EXPECT_EQ(ReadFileBytes(dir.File(file.first)), file.second) << file.first;
}

INSTANTIATE_TEST_SUITE_P(CommandLine, ArgumentTest, ::testing::ValuesIn(ArgumentCases()),
                         [](const ::testing::TestParamInfo<ArgumentCase>& info) { return info.param.name; });

// The binary is joined to the directory even when it is itself a path:
// "./" and "/tmp/..." give ".//tmp/...", which names no file here.
TEST(CommandLineTest, AbsoluteBinaryIsJoinedToTheDirectory) {
  ScopedTempDir dir;
  AddCompanions(dir);
  std::string absolute = dir.Write("game.exe", "Bink");
  // The case would test something else if the temporary directory were given as a relative path.
  ASSERT_EQ(absolute[0], '/');
  ProgramRun run = RunPatcher(dir.path(), {absolute});
  // No warning is expected: an absolute binary leaves the directory at "./", where the companions
  // are. The progress line shows the joined path, the error the argument as given.
  EXPECT_EQ(run.output, kBanner + Patching("./" + absolute) + OpenError(absolute) + kUsage);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(ReadFileBytes(absolute), "Bink");
}

// ---- The contents ----

struct ContentCase {
  const char* name;
  // All three contents have the same length, as four letters replace four. The last need not equal
  // the first, since the original letter case is lost: "xbInKx" becomes "xZamox" and then
  // "xBinkx".
  std::string before;
  std::string after_apply;
  std::string after_revert;  // of the applied file
};

std::string Straddling() {
  // "Bi" in the last two bytes of the first 65,536, "nk" in the first two of the next.
  return std::string(65534, 'x') + "Bink" + std::string(10, 'x');
}

// A byte that breaks a partial match is not tried as a new start. In "BBink" the second B fails
// against "i" and resets the match, so "ink" finds nothing; in "BBBink" the third B starts afresh
// and the result is "BBZamo". "ZBink" becomes "ZZamo", where the revert stumbles over the doubled
// Z in the same way. Strings with an embedded null need their explicit length of 23, or they would
// end at "binary".
std::vector<ContentCase> ContentCases() {
  std::string straddling = Straddling();
  std::string straddling_applied = straddling;
  straddling_applied.replace(65534, 4, "Zamo");
  // Bytes that a careless case fold, one that masks bits, would take for letters: 0xc2, for
  // example, is "B" (0x42) with the top bit set.
  std::string high_bytes = "\xc2\xc9\xce\xcb \xe2ink B\xe9nk Bi\xeek Bin\xeb \x02ink";
  return {
      {"SecondFirstLetterBreaksTheMatch", "BBink", "BBink", "BBink"},
      {"FirstLetterAfterTwoLettersBreaks", "BiBink", "BiBink", "BiBink"},
      {"FirstLetterAfterThreeLettersBreaks", "BinBink", "BinBink", "BinBink"},
      {"ThirdFirstLetterStartsAgain", "BBBink", "BBZamo", "BBBink"},
      {"AdjacentMatches", "BinkBink", "ZamoZamo", "BinkBink"},
      {"AnyLetterCase", "xbInKx", "xZamox", "xBinkx"},
      {"MatchBehindTheFirstLettersOfTheOtherWordEscapesTheRevert", "ZBink", "ZZamo", "ZZamo"},
      {"LowerCaseLibraryName", "binkw32.dll", "Zamow32.dll", "Binkw32.dll"},
      {"UpperCaseLibraryName", "BINKW32.DLL", "ZamoW32.DLL", "BinkW32.DLL"},
      {"OpenImport", "_BinkOpen@8", "_ZamoOpen@8", "_BinkOpen@8"},
      {"CopyToBufferImport", "_BinkCopyToBuffer@28", "_ZamoCopyToBuffer@28", "_BinkCopyToBuffer@28"},
      {"CloseImport", "_BinkClose@4", "_ZamoClose@4", "_BinkClose@4"},
      {"ZamoAlreadyInTheFileIsRevertedToo", "Zamo Bink", "Zamo Zamo", "Bink Bink"},
      {"BytesFrom128UpAreNeverFolded", high_bytes, high_bytes, high_bytes},
      {"MatchStraddlingTheChunkBoundary", straddling, straddling_applied, straddling},
      {"EmptyFile", "", "", ""},
      {"NoMatch", std::string("binary\0data Bin k B-ink", 23), std::string("binary\0data Bin k B-ink", 23),
       std::string("binary\0data Bin k B-ink", 23)},
  };
}

void PrintTo(const ContentCase& c, std::ostream* os) { *os << c.name; }

class ContentTest : public ::testing::TestWithParam<ContentCase> {};

TEST_P(ContentTest, ApplyThenRevert) {
  const ContentCase& c = GetParam();
  ScopedTempDir dir;
  AddCompanions(dir);
  std::string target = dir.Write("game.exe", c.before);
  ProgramRun apply = RunPatcher(dir.path(), {"game.exe"});
  // Success is reported even when nothing matched, as the empty file and the file without a match
  // show.
  EXPECT_EQ(apply.output, kBanner + Patching("./game.exe") + kApplied);
  EXPECT_EQ(apply.status, 0);
  EXPECT_EQ(ReadFileBytes(target), c.after_apply);
  // Runs on the file just patched, so the expected bytes follow from after_apply, not from before.
  ProgramRun revert = RunPatcher(dir.path(), {"-u", "game.exe"});
  EXPECT_EQ(revert.output, kBanner + Patching("./game.exe") + kReverted);
  EXPECT_EQ(revert.status, 0);
  EXPECT_EQ(ReadFileBytes(target), c.after_revert);
}

INSTANTIATE_TEST_SUITE_P(Contents, ContentTest, ::testing::ValuesIn(ContentCases()),
                         [](const ::testing::TestParamInfo<ContentCase>& info) { return info.param.name; });

TEST(ContentRevertTest, NeverPatchedFileChangesOnlyItsZamos) {
  ScopedTempDir dir;
  AddCompanions(dir);
  // Any letter case matches and comes back as "Bink", while "zamBo" breaks at its fourth letter
  // and stays.
  std::string target = dir.Write("game.exe", "Bink zAmO ZAMO zamBo _ZamoOpen@8");
  ProgramRun run = RunPatcher(dir.path(), {"-u", "game.exe"});
  EXPECT_EQ(run.output, kBanner + Patching("./game.exe") + kReverted);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ReadFileBytes(target), "Bink Bink Bink zamBo _BinkOpen@8");
}

struct UnopenableCase {
  const char* name;
  // When false, nothing named game.exe exists at all.
  bool make_directory;
};

void PrintTo(const UnopenableCase& c, std::ostream* os) { *os << c.name; }

class UnopenableTargetTest : public ::testing::TestWithParam<UnopenableCase> {};

TEST_P(UnopenableTargetTest, ReportsTheBinaryAndFails) {
  ScopedTempDir dir;
  AddCompanions(dir);
  // A directory cannot be opened for writing even by root, so this case does not depend on the
  // user who runs the tests, as one built on file permissions would.
  if (GetParam().make_directory) MakeDirectory(dir.File("game.exe"));
  ProgramRun run = RunPatcher(dir.path(), {"game.exe"});
  EXPECT_EQ(run.output, kBanner + Patching("./game.exe") + OpenError("game.exe") + kUsage);
  EXPECT_EQ(run.status, 1);
}

INSTANTIATE_TEST_SUITE_P(Targets, UnopenableTargetTest,
                         ::testing::Values(UnopenableCase{"Missing", false}, UnopenableCase{"Directory", true}),
                         [](const ::testing::TestParamInfo<UnopenableCase>& info) { return info.param.name; });

// ---- Paths that don't fit the 512-byte buffers ----

// "./" repeated: a path that names the working directory however long it is.
std::string Dots(size_t pairs) {
  std::string path;
  for (size_t i = 0; i < pairs; ++i) path += "./";
  return path;
}

// The joined path of each companion is 512 characters or more; cut to 511 it
// would name "binkw32.dl", which exists. None is opened, all are missing,
// though the full paths name companions that exist; the target fits.
TEST(LongPathTest, CompanionPathThatDoesNotFitIsNeverOpenedCut) {
  ScopedTempDir dir;
  AddCompanions(dir);
  // Decoys under the cut names: if the patcher opened a cut path it would find one of these, and
  // the warning would be absent.
  dir.Write("binkw32.dl", "cut");
  dir.Write("zamow32.dl", "cut");
  dir.Write("freetype6.", "cut");
  // "/binkw32.dll" and "/zamow32.dll" bring this to 512 characters and "/freetype6.dll" to 514,
  // all too long for 511 and a terminating null. "/game.exe" gives 509, which fits.
  std::string directory = Dots(250);  // 500 characters
  std::string target = dir.Write("game.exe", "Bink");
  ProgramRun run = RunPatcher(dir.path(), {"-d", directory, "game.exe"});
  // The warnings print the path as cut to 511 characters, so the last one ends in "freetype6.".
  EXPECT_EQ(run.output, kBanner + Missing(directory + "/binkw32.dl") + Missing(directory + "/zamow32.dl") +
                            Missing(directory + "/freetype6.") + Patching(directory + "/game.exe") + kApplied);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ReadFileBytes(target), "Zamo");
}

// The joined target path is 512 characters; cut to 511 it would name "g",
// which exists. It is treated as a target that can't be opened.
TEST(LongPathTest, TargetPathThatDoesNotFitIsNeverOpenedCut) {
  ScopedTempDir dir;
  AddCompanions(dir);
  std::string cut = dir.Write("g", "Bink");
  std::string full = dir.Write("ga", "Bink");
  // 2 + 508 + 2 characters, one more than fits beside the terminating null.
  std::string binary = Dots(254) + "ga";  // "./" + binary is 512 characters
  ProgramRun run = RunPatcher(dir.path(), {binary});
  // The progress line shows the cut path, while the error shows the binary in full.
  EXPECT_EQ(run.output, kBanner + Patching("./" + Dots(254) + "g") + OpenError(binary) + kUsage);
  EXPECT_EQ(run.status, 1);
  // Both files must be untouched: the one the cut path names and the one the full path names.
  EXPECT_EQ(ReadFileBytes(cut), "Bink");
  EXPECT_EQ(ReadFileBytes(full), "Bink");
}

TEST(LongPathTest, LongestTargetPathThatFitsIsPatched) {
  ScopedTempDir dir;
  AddCompanions(dir);
  std::string target = dir.Write("g", "Bink");
  // 2 + 508 + 1 characters, the exact limit, so this and the test above pin the boundary from both
  // sides.
  std::string binary = Dots(254) + "g";  // "./" + binary is 511 characters
  ProgramRun run = RunPatcher(dir.path(), {binary});
  EXPECT_EQ(run.output, kBanner + Patching("./" + binary) + kApplied);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ReadFileBytes(target), "Zamo");
}

TEST(LongPathTest, DirectoryLongerThanTheBufferOpensNothing) {
  ScopedTempDir dir;
  AddCompanions(dir);
  std::string target = dir.Write("game.exe", "Bink");
  std::string directory = Dots(300);  // 600 characters
  // The cut falls inside the directory, after 255 pairs and one more dot, so no file name
  // survives. All three companions and the target therefore print the same path, and any of the
  // names could be used to build it.
  std::string cut = (directory + "/binkw32.dll").substr(0, 511);
  ProgramRun run = RunPatcher(dir.path(), {"-d", directory, "game.exe"});
  EXPECT_EQ(run.output,
            kBanner + Missing(cut) + Missing(cut) + Missing(cut) + Patching(cut) + OpenError("game.exe") + kUsage);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(ReadFileBytes(target), "Bink");
}

}  // namespace
