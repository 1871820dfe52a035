// Reading an input file whole, and failing cleanly when it cannot be.
#include "tools/common/io/read_file.h"

#include <gtest/gtest.h>
#include <stdint.h>

#include <string>

#include "tests/support/test_support.h"
#include "tools/common/io/file_io.h"

using namespace zamo;

namespace {

// What the replaced operations stand in for, reached through the FileIo's
// context.
struct StandIns {
  uint64_t reported_size;  // the size the platform reports of an open file
  std::string swapped_in;  // a FIFO found at the name once it was looked at
};
StandIns& Of(void* context) { return *static_cast<StandIns*>(context); }

bool RefuseMemory(void*, std::string&, size_t) { return false; }
bool FailReading(void*, FILE*, char*, size_t, size_t& got) {
  got = 0;
  return false;
}

TEST(ReadWholeFile, ReadsEveryByte) {
  ScopedTempDir dir;
  std::string bytes(200000, '\0');  // several pieces, NUL and high bytes among them
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  const std::string path = dir.Write("in.srt", bytes);
  std::string got = "what was there before", error;
  ASSERT_TRUE(ReadWholeFile(PlatformFileIo(), path, got, error)) << error;
  EXPECT_TRUE(got == bytes);
  ASSERT_TRUE(ReadWholeFile(PlatformFileIo(), dir.Write("empty.srt", ""), got, error)) << error;
  EXPECT_EQ("", got);
}

// The size the platform reports of an open file, in place of its own.
bool ReportSize(void* context, FILE*, uint64_t& bytes) {
  bytes = Of(context).reported_size;
  return true;
}
// Memory that is granted without being taken, for a size reported larger
// than the file is.
bool GrantMemory(void*, std::string&, size_t) { return true; }

// A FIFO found at the name only after it was looked at, as when it takes
// the file's place in between.
FILE* OpenSwappedIn(void* context, const char*) {
  return PlatformFileIo().open_for_reading(nullptr, Of(context).swapped_in.c_str());
}

TEST(ReadWholeFile, EachFailureIsOneErrorNamingTheFile) {
  ScopedTempDir dir;
  const std::string path = dir.Write("in.srt", "1\n00:00:01,000 --> 00:00:02,000\nHello\n");
  ScopedFifo fifo(dir.File("fifo.srt"));
  StandIns stand_ins = {0, fifo.path()};
  const std::string device = EndlessDevice();
  struct Case {
    const char* name;
    std::string path;  // empty: the platform has no such thing
    bool (*reserve)(void*, std::string&, size_t);
    bool (*read)(void*, FILE*, char*, size_t, size_t&);
    FILE* (*open)(void*, const char*);
    std::string error;
  };
  const std::string not_regular = " cannot be read: it is not a regular file";
  const Case cases[] = {
      {"missing", dir.File("missing.srt"), nullptr, nullptr, nullptr, dir.File("missing.srt") + " cannot be read"},
      {"no memory", path, RefuseMemory, nullptr, nullptr, path + " is too large for the memory available"},
      {"read error", path, nullptr, FailReading, nullptr, path + " cannot be read"},
      // Its size says nothing of its bytes: no allocation of it is tried.
      {"a directory", dir.path(), nullptr, nullptr, nullptr, dir.path() + not_regular},
      // Opening one waits for a writer, reading the other never ends.
      {"a FIFO", fifo.made() ? fifo.path() : "", nullptr, nullptr, nullptr, fifo.path() + not_regular},
      {"an endless device", device, nullptr, nullptr, nullptr, device + not_regular},
      {"a FIFO in the file's place once opened", fifo.made() ? path : "", nullptr, nullptr, OpenSwappedIn,
       path + not_regular},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.path.empty()) continue;
    FileIo io = PlatformFileIo();
    if (c.reserve) io.reserve = c.reserve;
    if (c.read) io.read = c.read;
    if (c.open) io.open_for_reading = c.open;
    io.context = &stand_ins;
    std::string bytes, error;
    EXPECT_FALSE(ReadWholeFile(io, c.path, bytes, error));
    EXPECT_EQ(0u, error.find(c.error)) << error;
    EXPECT_EQ(std::string::npos, error.find('\n')) << error;
    EXPECT_EQ("", bytes);
  }
  EXPECT_FALSE(fifo.waited_on()) << "a reader waited on the FIFO";
}

// A file of the limit's size is read; one byte more and it is refused
// before anything is read or allocated.
TEST(ReadWholeFile, AFileLargerThanTheLimitIsRefused) {
  ScopedTempDir dir;
  const std::string path = dir.Write("in.srt", "{10}{20}Hello\n");
  const struct {
    uint64_t size;
    bool read;
  } cases[] = {{kMaxInputBytes, true}, {kMaxInputBytes + 1, false}, {UINT64_MAX, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    StandIns stand_ins = {c.size, ""};
    FileIo io = PlatformFileIo();
    io.regular_file_size = ReportSize;
    io.reserve = GrantMemory;
    io.context = &stand_ins;
    std::string bytes, error;
    const bool read = ReadWholeFile(io, path, bytes, error);
    EXPECT_EQ(c.read, read) << error;
    if (c.read) {
      EXPECT_EQ("{10}{20}Hello\n", bytes);
    } else {
      EXPECT_EQ(path + " cannot be read: it holds more than 1 GiB, the most an input may hold", error);
      EXPECT_EQ("", bytes);
    }
  }
}

// A reader that streams its file (a movie) opens one above the limit, and
// still refuses what is no regular file.
TEST(OpenStreamedInputFile, OpensAFileAboveTheLimitAndOnlyARegularFile) {
  ScopedTempDir dir;
  const std::string path = dir.Write("intro.bik", "movie bytes");
  StandIns stand_ins = {kMaxInputBytes + 1, ""};
  FileIo io = PlatformFileIo();
  io.regular_file_size = ReportSize;
  io.context = &stand_ins;
  uint64_t bytes = 0;
  std::string error;
  FILE* file = OpenStreamedInputFile(io, path, bytes, error);
  ASSERT_NE(nullptr, file) << error;
  EXPECT_EQ(kMaxInputBytes + 1, bytes);
  io.close(io.context, file);
  EXPECT_EQ(nullptr, OpenStreamedInputFile(io, dir.path(), bytes, error));
  EXPECT_EQ(dir.path() + " cannot be read: it is not a regular file", error);
}

}  // namespace
