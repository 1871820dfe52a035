// subcheck against what once lost a report, broke its JSON or ended it
// with an abort: each case a small command, its exit status and its one
// error line, and what the report still says.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/json_reader.h"
#include "tests/support/test_support.h"
#include "tools/common/cli/exit_status.h"
#include "tools/common/io/file_io.h"
#include "tools/common/io/read_file.h"
#include "tools/subcheck/subcheck.h"
#include "tools/subcheck/subcheck_internal.h"

using namespace zamo;
using namespace zamo::subcheck;

namespace {

struct ToolRun {
  ExitStatus status;
  std::string out;
  std::string err;
};

bool FailingWrite(void*, const char*, size_t) { return false; }

// Accepts the first `context` bytes, then fails: a disk that fills up.
bool WriteUntilFull(void* context, const char*, size_t length) {
  size_t* room = static_cast<size_t*>(context);
  if (length > *room) return false;
  *room -= length;
  return true;
}

void* NoMemory(size_t) { return nullptr; }

// Every file reads as larger than an input may be.
bool ReportTooLarge(void*, FILE*, uint64_t& bytes) {
  bytes = kMaxInputBytes + 1;
  return true;
}
// The platform's file operations, every file reading as too large.
FileIo TooLargeIo() {
  FileIo io = PlatformFileIo();
  io.regular_file_size = ReportTooLarge;
  return io;
}

// The cue table gets its first few blocks, then no more; the context is
// the count of blocks left.
void* FewCueBlocks(void* context, size_t bytes) {
  return (*static_cast<int*>(context))-- > 0 ? malloc(bytes) : nullptr;
}
void* NoCueBlock(void*, size_t) { return nullptr; }
// The platform's file operations, the cue table's memory from `allocate`.
FileIo CueMemoryIo(void* (*allocate)(void*, size_t), void* context) {
  FileIo io = PlatformFileIo();
  io.allocate = allocate;
  io.context = context;
  return io;
}

struct HostileCase {
  const char* name;
  std::vector<std::string> args;  // the font is put in front
  std::function<void()> seam;     // set before the run, undone after
  bool report_lost;               // the report goes to a sink that fails
  int status;
  const char* error;             // the start of the one error line; null: none
  FileIo io = PlatformFileIo();  // what the run reads and writes through
};

ToolRun RunWith(const HostileCase& c, const std::string& font) {
  std::vector<const char*> argv = {"subcheck", "--font", font.c_str()};
  for (const std::string& arg : c.args) argv.push_back(arg.c_str());
  ToolRun run;
  if (c.seam) c.seam();
  size_t room = 100;
  if (c.report_lost) {
    bool json = std::find(c.args.begin(), c.args.end(), "--json") != c.args.end();
    ReportSink sink = json ? ReportSink{WriteUntilFull, &room} : ReportSink{FailingWrite, nullptr};
    run.status = RunSubcheck(static_cast<int>(argv.size()), argv.data(), sink, &run.err, c.io);
  } else {
    run.status = RunSubcheck(static_cast<int>(argv.size()), argv.data(), &run.out, &run.err, c.io);
  }
  g_allocate_destination = [](size_t bytes) { return calloc(bytes, 1); };
  return run;
}

TEST(SubcheckHostileInput, EachEndsWithItsStatusAndOneLine) {
  ScopedTempDir dir(true);
  dir.Write("good.bis", "{10}{20}Hello\n{30}{40}there\n");
  std::string many;
  for (int i = 0; i < 2000; ++i)
    many += "{" + std::to_string(10 * i + 1) + "}{" + std::to_string(10 * i + 9) + "}Cue\n";
  dir.Write("many.bis", many);
  int cue_blocks_left = 1000;
  const std::vector<HostileCase> cases = {
      {"text report lost", {"good.bis"}, nullptr, true, kExitFailed, "subcheck: the report could not be written"},
      {"JSON report lost after its start",
       {"--json", "many.bis"},
       nullptr,
       true,
       kExitFailed,
       "subcheck: the report could not be written"},
      {"usage lost", {"--help"}, nullptr, true, kExitFailed, nullptr},
      {"destination below the limit but not to be had",
       {"good.bis"},
       [] { g_allocate_destination = NoMemory; },
       false,
       kExitFailed,
       "subcheck: good.bis: not enough memory for a destination of 1228800 bytes"},
      {"destination above the limit",
       {"--height", "40960", "--pitch", "16384", "good.bis"},
       nullptr,
       false,
       kExitFailed,
       "subcheck: --pitch 16384 at 40960 rows: a destination of more than 256 MiB"},
      {"cue table not to be had",
       {"many.bis"},
       nullptr,
       false,
       kExitFailed,
       "subcheck: many.bis: not enough memory for its 2000 cues",
       CueMemoryIo(NoCueBlock, nullptr)},
      {"cue texts run out halfway",
       {"many.bis"},
       nullptr,
       false,
       kExitFailed,
       "subcheck: many.bis: not enough memory for its 2000 cues",
       CueMemoryIo(FewCueBlocks, &cue_blocks_left)},
      {"a file larger than an input may be",
       {"good.bis"},
       nullptr,
       false,
       kExitFailed,
       "subcheck: good.bis cannot be read: it holds more than 1 GiB, the most an input may hold",
       TooLargeIo()},
  };
  const std::string font = CommittedFontPath();
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.name);
    ToolRun run = RunWith(c, font);
    EXPECT_EQ(c.status, run.status) << run.out;
    if (!c.error) {
      EXPECT_EQ("", run.err);
      continue;
    }
    ASSERT_EQ(1, std::count(run.err.begin(), run.err.end(), '\n')) << run.err;
    EXPECT_EQ(0u, run.err.find(c.error)) << run.err;
  }
}

// File names reach the JSON report as UTF-8 whatever their bytes: from the
// platform's code page, a byte that is no character as U+FFFD, controls
// escaped. The files don't exist, so each is reported with its error,
// which names it again.
TEST(SubcheckHostileInput, JsonHoldsAnyFileNameAsValidText) {
  ScopedTempDir dir(true);
  dir.Write("good.bis", "{10}{20}Caf\xE9\n");
  const std::vector<std::string> names = {"\xE9t\xE9.bis", "bad\xC3(utf-8\xFF.bis", "tab\there\x01\x1F.bis",
                                          "quote\"back\\slash.bis", "\xC3\xA9t\xC3\xA9.bis"};
  std::vector<const char*> argv = {"subcheck", "--json", "--font"};
  const std::string font = CommittedFontPath();
  argv.push_back(font.c_str());
  argv.push_back("good.bis");
  for (const std::string& name : names) argv.push_back(name.c_str());
  std::string out, err;
  EXPECT_EQ(kExitFailed, RunSubcheck(static_cast<int>(argv.size()), argv.data(), &out, &err));

  Json document;
  ASSERT_TRUE(JsonReader(out).ReadDocument(&document)) << out;
  const Json& files = document["files"];
  ASSERT_EQ(names.size() + 1, files.array.size());
  EXPECT_EQ("Caf\xC3\xA9", files.At(0)["cues"].At(0)["text"].string);
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(i);
    const std::string& name = files.At(i + 1)["file"].string;
    // The ASCII of each name comes through as it is, whatever the page.
    EXPECT_NE(std::string::npos, name.find(".bis")) << name;
    EXPECT_NE(std::string::npos, files.At(i + 1)["error"].string.find(name)) << name;
  }
  EXPECT_EQ("tab\there\x01\x1F.bis", files.At(3)["file"].string);
  EXPECT_EQ("quote\"back\\slash.bis", files.At(4)["file"].string);
}

}  // namespace
