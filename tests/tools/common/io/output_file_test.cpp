// Writing an output file: whole or not at all, never over an input, never
// into something that is not a regular file; and standard output's failures
// reach the exit status.
#include "tools/common/io/output_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "tests/support/test_support.h"
#include "tools/common/cli/finish_tool.h"
#include "tools/common/io/file_io.h"
#include "tools/common/io/file_platform.h"

using namespace zamo;

namespace {

namespace fs = std::filesystem;

// The names in `dir` other than `keep`: what a failed write left behind.
std::vector<std::string> Leftovers(const ScopedTempDir& dir, const std::string& keep) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (name != keep) names.push_back(name);
  }
  return names;
}

// The platform's operations with one of them failing; the record's context
// is the FailingIo, which says which.
enum FailingStep { kFailCreate, kFailWrite, kFailFlush, kFailSync, kFailClose, kFailRename };

FailingStep StepOf(void* context);

FILE* CreateOrFail(void* context, const char* path, const char* like) {
  return StepOf(context) == kFailCreate ? nullptr : PlatformFileIo().create_new(nullptr, path, like);
}
bool WriteOrFail(void* context, FILE* file, const char* bytes, size_t count) {
  // Half of it reaches the file, as when a disk fills up.
  if (StepOf(context) == kFailWrite) return PlatformFileIo().write(nullptr, file, bytes, count / 2) && false;
  return PlatformFileIo().write(nullptr, file, bytes, count);
}
bool FlushOrFail(void* context, FILE* file) {
  return PlatformFileIo().flush(nullptr, file) && StepOf(context) != kFailFlush;
}
bool SyncOrFail(void* context, FILE* file) {
  return PlatformFileIo().sync(nullptr, file) && StepOf(context) != kFailSync;
}
bool CloseOrFail(void* context, FILE* file) {
  return PlatformFileIo().close(nullptr, file) && StepOf(context) != kFailClose;
}
bool RenameOrFail(void* context, const char* from, const char* to) {
  return StepOf(context) != kFailRename && PlatformFileIo().rename_over(nullptr, from, to);
}

struct FailingIo {
  explicit FailingIo(FailingStep failing) : step(failing), io(PlatformFileIo()) {
    io.create_new = CreateOrFail;
    io.write = WriteOrFail;
    io.flush = FlushOrFail;
    io.sync = SyncOrFail;
    io.close = CloseOrFail;
    io.rename_over = RenameOrFail;
    io.context = this;
  }
  FailingIo(const FailingIo&) = delete;
  FailingIo& operator=(const FailingIo&) = delete;
  FailingStep step;
  FileIo io;
};

FailingStep StepOf(void* context) { return static_cast<FailingIo*>(context)->step; }

const std::string kOldBytes = "the file as it was before\n";
const std::string kNewBytes(100000, 'n');  // more than one buffer of the C library

TEST(OutputFile, WritesANewFileAndReplacesAnOldOne) {
  ScopedTempDir dir;
  const std::string path = dir.File("out.bis");
  std::string error;
  ASSERT_TRUE(WriteOutputFile(PlatformFileIo(), path, kOldBytes, {}, error)) << error;
  EXPECT_EQ(kOldBytes, ReadFileBytes(path));
  ASSERT_TRUE(WriteOutputFile(PlatformFileIo(), path, kNewBytes, {dir.File("in.srt")}, error)) << error;
  EXPECT_EQ(kNewBytes, ReadFileBytes(path));
  EXPECT_EQ(std::vector<std::string>(), Leftovers(dir, "out.bis"));
}

// kNewBytes written as a stream: in two pieces, going back to fill in the
// first bytes after the second, as a muxer fills in a size.
bool StreamNewBytes(const FileIo& io, const std::string& path, std::string& error) {
  OutputStream* stream = BeginOutputFile(io, path, {}, error);
  if (!stream) return false;
  const std::string blank(8, '?');
  const size_t half = kNewBytes.size() / 2;
  WriteOutputStream(stream, blank.data(), blank.size());
  WriteOutputStream(stream, kNewBytes.data() + blank.size(), half - blank.size());
  WriteOutputStream(stream, kNewBytes.data() + half, kNewBytes.size() - half);
  SeekOutputStream(stream, 0);
  WriteOutputStream(stream, kNewBytes.data(), blank.size());
  return FinishOutputFile(stream, error);
}

TEST(OutputFile, AStreamWritesItsPiecesWhereTheyGoAndReplacesAnOldFile) {
  ScopedTempDir dir;
  const std::string path = dir.Write("out.mkv", kOldBytes);
  std::string error;
  ASSERT_TRUE(StreamNewBytes(PlatformFileIo(), path, error)) << error;
  EXPECT_EQ(kNewBytes, ReadFileBytes(path));
  EXPECT_EQ(std::vector<std::string>(), Leftovers(dir, "out.mkv"));
  // Abandoned, it leaves the old file as it was.
  OutputStream* stream = BeginOutputFile(PlatformFileIo(), path, {}, error);
  ASSERT_NE(stream, nullptr) << error;
  WriteOutputStream(stream, kOldBytes.data(), kOldBytes.size());
  AbandonOutputFile(stream);
  EXPECT_EQ(kNewBytes, ReadFileBytes(path));
  EXPECT_EQ(std::vector<std::string>(), Leftovers(dir, "out.mkv"));
}

TEST(OutputFile, AFailingStepLeavesTheOldFileAndNoTemporaryFile) {
  const struct {
    FailingStep step;
    const char* name;
  } cases[] = {{kFailCreate, "create"}, {kFailWrite, "write"}, {kFailFlush, "flush"},
               {kFailSync, "sync"},     {kFailClose, "close"}, {kFailRename, "rename"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool existed : {true, false}) {
      SCOPED_TRACE(existed ? "over an old file" : "no file before");
      ScopedTempDir dir;
      const std::string path = existed ? dir.Write("out.bis", kOldBytes) : dir.File("out.bis");
      for (bool streamed : {false, true}) {
        SCOPED_TRACE(streamed ? "streamed" : "whole");
        std::string error;
        const FailingIo failing(c.step);
        EXPECT_FALSE(streamed ? StreamNewBytes(failing.io, path, error)
                              : WriteOutputFile(failing.io, path, kNewBytes, {}, error));
        EXPECT_EQ(0u, error.find(path + " cannot be written")) << error;
        EXPECT_EQ(existed, fs::exists(path));
        if (existed) {
          EXPECT_EQ(kOldBytes, ReadFileBytes(path));
        }
        EXPECT_EQ(std::vector<std::string>(), Leftovers(dir, "out.bis"));
      }
    }
  }
}

TEST(OutputFile, TheInputIsNeverTheOutputByAnyName) {
  ScopedTempDir dir;
  const std::string input = dir.Write("in.srt", kOldBytes);
  std::error_code ec;
  fs::create_hard_link(input, dir.File("hard-link.srt"), ec);
  ASSERT_FALSE(ec) << ec.message();
  struct Case {
    std::string output;
    const char* message;
  };
  std::vector<Case> cases = {
      {input, " is both the input and the output; nothing written"},
      {dir.File("hard-link.srt"), " is the same file as the input "},
      {dir.path() + "/./in.srt", " is the same file as the input "},
  };
  // Making a symbolic link may need a privilege that a Windows account lacks.
  fs::create_symlink(input, dir.File("symbolic-link.srt"), ec);
  if (!ec) cases.push_back({dir.File("symbolic-link.srt"), " is the same file as the input "});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    std::string error;
    EXPECT_FALSE(WriteOutputFile(PlatformFileIo(), c.output, kNewBytes, {dir.File("other.srt"), input}, error));
    EXPECT_EQ(0u, error.find(c.output + c.message)) << error;
    EXPECT_EQ(kOldBytes, ReadFileBytes(input));
  }
  EXPECT_EQ(ec ? 2u : 3u, Leftovers(dir, "").size());  // the input and its links, nothing new
}

TEST(OutputFile, ADirectoryOrADeviceIsNoOutput) {
  ScopedTempDir dir;
  fs::create_directory(dir.File("folder"));
  // The null device under the platform's name for it.
  const std::string null_device = fs::exists("/dev/null") ? "/dev/null" : "NUL";
  for (const std::string& path : {dir.File("folder"), null_device}) {
    SCOPED_TRACE(path);
    std::string error;
    EXPECT_FALSE(WriteOutputFile(PlatformFileIo(), path, kNewBytes, {}, error));
    EXPECT_EQ(path + " is not a regular file; nothing written", error);
  }
  EXPECT_TRUE(fs::is_directory(dir.File("folder")));
  EXPECT_EQ(std::vector<std::string>{"folder"}, Leftovers(dir, ""));
}

// The temporary file's name adds nothing to the output's, so a name at the
// file system's limit is written too.
TEST(OutputFile, NamesUpToTheFileSystemsLimitAreWritten) {
  for (size_t length : {250u, 255u}) {
    SCOPED_TRACE(length);
    ScopedTempDir dir;
    const std::string name = std::string(length - 4, 'n') + ".bis";
    const std::string path = dir.File(name);
    {
      // Where the file system, or the platform's limit on a whole path
      // (MAX_PATH for the narrow Windows calls), takes no such name, there
      // is nothing to show.
      FILE* probe = PlatformFileIo().create_new(nullptr, path.c_str(), nullptr);
      if (!probe) continue;
      PlatformFileIo().close(nullptr, probe);
      FileIdentity ignored;
      const bool seen = InspectPath(path.c_str(), ignored) == kPathRegularFile;
      fs::remove(path);
      if (!seen) continue;
    }
    std::string error;
    ASSERT_TRUE(WriteOutputFile(PlatformFileIo(), path, kOldBytes, {}, error)) << error;
    ASSERT_TRUE(WriteOutputFile(PlatformFileIo(), path, kNewBytes, {}, error)) << error;
    EXPECT_EQ(kNewBytes, ReadFileBytes(path));
    EXPECT_EQ(std::vector<std::string>(), Leftovers(dir, name));
  }
}

TEST(OutputFile, AMissingDirectoryIsNamedInTheError) {
  ScopedTempDir dir;
  const std::string path = dir.File("no-such-dir/out.bis");
  std::string error;
  EXPECT_FALSE(WriteOutputFile(PlatformFileIo(), path, kNewBytes, {}, error));
  EXPECT_EQ(0u, error.find(path + " cannot be written")) << error;
}

TEST(StandardOutput, AFailedWriteOrFlushIsReportedAndEndsWithStatusTwo) {
  for (FailingStep step : {kFailWrite, kFailFlush}) {
    SCOPED_TRACE(step == kFailWrite ? "write" : "flush");
    const FailingIo failing(step);
    EXPECT_FALSE(WriteStandardOutput(failing.io, "a report\n"));
    testing::internal::CaptureStderr();
    EXPECT_EQ(kExitFailed, FinishTool(failing.io, "subtool", "a report\n", "", kExitClean));
    EXPECT_EQ("subtool: standard output cannot be written\n", testing::internal::GetCapturedStderr());
  }
  testing::internal::CaptureStdout();
  EXPECT_EQ(kExitFindings, FinishTool(PlatformFileIo(), "subtool", "a report\n", "", kExitFindings));
  EXPECT_EQ("a report\n", testing::internal::GetCapturedStdout());
}

}  // namespace
