// Reading an input file whole, and failing cleanly when it cannot be.
#include "read_file.h"

#include <gtest/gtest.h>

#include <string>

#include "file_io.h"
#include "test_support.h"

namespace {

// ReadWholeFile is checked on real files for exact bytes, then made to fail by a missing file, a
// directory, or a FileIo copy whose memory or read operation refuses. A failure must leave one
// line of error and no bytes.
bool RefuseMemory(std::string&, size_t) { return false; }
bool FailReading(FILE*, char*, size_t, size_t& got) {
  got = 0;
  return false;
}

TEST(ReadWholeFile, ReadsEveryByte) {
  ScopedTempDir dir;
  std::string bytes(200000, '\0');  // several pieces, NUL and high bytes among them
  // The cast keeps the low eight bits, and since 7 is odd the pattern runs through all 256 values
  // before repeating: i = 37 gives 259, stored as 3.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  const std::string path = dir.Write("in.srt", bytes);
  // Starts filled, to show that old content is replaced and not appended to.
  std::string got = "what was there before", error;
  ASSERT_TRUE(ReadWholeFile(path, got, error)) << error;
  EXPECT_TRUE(got == bytes);
  // An empty file is a success with no bytes, not an error.
  ASSERT_TRUE(ReadWholeFile(dir.Write("empty.srt", ""), got, error)) << error;
  EXPECT_EQ("", got);
}

TEST(ReadWholeFile, EachFailureIsOneErrorNamingTheFile) {
  ScopedTempDir dir;
  const std::string path = dir.Write("in.srt", "1\n00:00:01,000 --> 00:00:02,000\nHello\n");
  struct Case {
    const char* name;
    std::string path;
    bool (*reserve)(std::string&, size_t);
    bool (*read)(FILE*, char*, size_t, size_t&);
    std::string error;
  };
  const Case cases[] = {
      {"missing", dir.File("missing.srt"), nullptr, nullptr, dir.File("missing.srt") + " cannot be read"},
      {"no memory", path, RefuseMemory, nullptr, path + " is too large for the memory available"},
      {"read error", path, nullptr, FailReading, path + " cannot be read"},
      // Its size says nothing of its bytes: no allocation of it is tried.
      {"a directory", dir.path(), nullptr, nullptr, dir.path() + " cannot be read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileIo io = PlatformFileIo();
    if (c.reserve) io.reserve = c.reserve;
    if (c.read) io.read = c.read;
    SetFileIoForTesting(&io);
    std::string bytes, error;
    EXPECT_FALSE(ReadWholeFile(c.path, bytes, error));
    // Resets the pointer before io goes out of scope at the end of this pass.
    SetFileIoForTesting(nullptr);
    EXPECT_EQ(0u, error.find(c.error)) << error;
    EXPECT_EQ(std::string::npos, error.find('\n')) << error;
    EXPECT_EQ("", bytes);
  }
}

}  // namespace
