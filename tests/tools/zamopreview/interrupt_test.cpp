// An interrupted run leaves no temporary file and every old output as it
// was: each run is made in a child process whose file writes, part way
// through its output, send the process the interruption a user's Ctrl-C,
// kill or closed terminal sends; the child must then end by that signal.
// POSIX signals, so a host test; the Windows console's events are the
// platform file's alone.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/test_movies.h"
#include "tests/support/test_support.h"
#include "tools/common/io/file_io.h"
#include "tools/subconv/subconv.h"
#include "tools/zamopreview/zamopreview.h"

namespace {

// The child's interruption, and the write to a file on which it comes: a
// movie is written in many pieces, a whole output in one. The context of
// the child's FileIo.
struct Interruption {
  int signal;
  int interrupting_write;
  int writes;
};

bool InterruptingWrite(void* context, FILE* file, const char* bytes, size_t count) {
  Interruption& at = *static_cast<Interruption*>(context);
  if (file != stdout && file != stderr && ++at.writes == at.interrupting_write) raise(at.signal);
  return zamo::PlatformFileIo().write(nullptr, file, bytes, count);
}

std::vector<std::string> NamesIn(const std::string& dir) {
  std::vector<std::string> names;
  DIR* listing = opendir(dir.c_str());
  if (!listing) return names;
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(listing);
  return names;
}

enum Tool { kZamopreview, kSubconv };

// Runs the tool with `args` in a child process that interrupts itself with
// `signal_number` on its `write`th write to a file; the child's wait status.
int RunInterrupted(Tool tool, const std::vector<std::string>& args, int signal_number, int write) {
  const pid_t child = fork();
  if (child == 0) {
    Interruption at = {signal_number, write, 0};
    zamo::FileIo io = zamo::PlatformFileIo();
    io.write = InterruptingWrite;
    io.context = &at;
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    std::string out, err;
    const int status = tool == kZamopreview
                           ? zamo::zamopreview::RunZamopreview(int(args.size()), argv.data(), out, err, io)
                           : zamo::subconv::RunSubconv(int(args.size()), argv.data(), out, err, io);
    // Not interrupted: an exit status the parent tells from a signal.
    _exit(100 + status);
  }
  int status = -1;
  waitpid(child, &status, 0);
  return status;
}

TEST(Interruption, RemovesTheTemporaryFileAndLeavesTheOldOutput) {
  ZAMO_SKIP_WITHOUT_FFMPEG();
  ScopedTempDir dir;
  std::string movie, error;
  ASSERT_TRUE(MakeTestMovie(*FindTestMovie("ffv1-15fps.mkv"), dir.path(), movie, error)) << error;
  const std::string font = dir.CopyFont(), subtitles = dir.Write("dialogue.sub", "{3}{9}Who is there?\n");
  const std::string srt = dir.Write("dialogue.srt", "1\n00:00:01,000 --> 00:00:02,000\nWho is there?\n");
  const std::string out_dir = dir.File("out");
  ASSERT_EQ(mkdir(out_dir.c_str(), 0777), 0);
  const std::string movie_out = out_dir + "/shown.mkv", cue_out = out_dir + "/dialogue.bis";
  struct Case {
    const char* what;
    Tool tool;
    std::vector<std::string> args;
    int signal_number;
    int write;  // the write to a file on which it comes
  };
  const Case cases[] = {
      {"SIGTERM during -o", kZamopreview, {"--font", font, movie, subtitles, "-o", movie_out}, SIGTERM, 3},
      {"SIGINT during -o", kZamopreview, {"--font", font, movie, subtitles, "-o", movie_out}, SIGINT, 3},
      {"SIGHUP during -o", kZamopreview, {"--font", font, movie, subtitles, "-o", movie_out}, SIGHUP, 3},
      {"SIGTERM during --sheet",
       kZamopreview,
       {"--font", font, movie, subtitles, "--sheet", out_dir + "/sheet.png"},
       SIGTERM,
       1},
      {"SIGINT during subconv's OUT", kSubconv, {"--fps", "25", srt, cue_out}, SIGINT, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("out/shown.mkv", "the old movie");
    dir.Write("out/sheet.png", "the old sheet");
    dir.Write("out/dialogue.bis", "{1}{2}the old cues\n");
    const int status = RunInterrupted(c.tool, c.args, c.signal_number, c.write);
    ASSERT_TRUE(WIFSIGNALED(status)) << "not ended by a signal; exit status " << WEXITSTATUS(status) - 100;
    EXPECT_EQ(WTERMSIG(status), c.signal_number);
    std::vector<std::string> names = NamesIn(out_dir);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"dialogue.bis", "sheet.png", "shown.mkv"}));
    EXPECT_EQ(ReadFileBytes(movie_out), "the old movie");
    EXPECT_EQ(ReadFileBytes(out_dir + "/sheet.png"), "the old sheet");
    EXPECT_EQ(ReadFileBytes(cue_out), "{1}{2}the old cues\n");
  }
}

// Once the output is in place, the handlers are gone: a signal then has the
// process's own handling back, here one the test sets and sees called.
volatile sig_atomic_t g_seen = 0;
void See(int) { g_seen = 1; }

TEST(Interruption, TheHandlingBeforeComesBackWhenTheOutputIsWritten) {
  ScopedTempDir dir;
  const std::string srt = dir.Write("dialogue.srt", "1\n00:00:01,000 --> 00:00:02,000\nWho is there?\n");
  const std::string out = dir.File("dialogue.bis");
  struct sigaction before, seeing;
  memset(&seeing, 0, sizeof seeing);
  seeing.sa_handler = See;
  sigemptyset(&seeing.sa_mask);
  ASSERT_EQ(sigaction(SIGHUP, &seeing, &before), 0);
  const char* argv[] = {"--fps", "25", srt.c_str(), out.c_str(), nullptr};
  std::string standard_output, err;
  EXPECT_EQ(zamo::subconv::RunSubconv(4, argv, standard_output, err), 0) << err;
  raise(SIGHUP);
  EXPECT_EQ(g_seen, 1);
  sigaction(SIGHUP, &before, nullptr);
}

}  // namespace
