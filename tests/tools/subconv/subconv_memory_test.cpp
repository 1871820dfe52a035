// subconv when memory runs out: every allocation of a conversion, one at a
// time, made to fail, from the opening of the input on. Each failure ends in
// one line naming the input and exit 2, with OUT not written; never an
// abort. (The command line's parser, CLI11, is left out: it allocates in
// functions that may not throw.)
#include <gtest/gtest.h>
#include <stdlib.h>

#include <new>
#include <string>

#include "tests/support/test_support.h"
#include "tools/common/io/file_io.h"
#include "tools/subconv/subconv.h"

using namespace zamo;
using namespace zamo::subconv;

namespace {

// The allocation that fails, counted from the opening of the input; -1: none.
long g_fail_at = -1;
long g_allocations_left = -1;
long g_allocations = 0;
bool g_failed = false;

// The count is the replaced operator new's, which has no context to reach:
// the opening of the input arms it.
FILE* OpenAndArm(void*, const char* path) {
  g_allocations = 0;
  g_allocations_left = g_fail_at;
  return PlatformFileIo().open_for_reading(nullptr, path);
}

void* Allocate(size_t bytes) {
  ++g_allocations;
  if (g_allocations_left >= 0 && g_allocations_left-- == 0) {
    g_failed = true;
    throw std::bad_alloc();
  }
  void* block = malloc(bytes ? bytes : 1);
  if (!block) throw std::bad_alloc();
  return block;
}

const char kSubrip[] =
    "2\n00:00:03,000 --> 00:00:04,000\n<i>Second</i> \xE2\x80\x9Cquoted\xE2\x80\x9D\n\n"
    "1\n00:00:01,000 --> 00:00:02,000\n{\\an8}First\nline two\n\n"
    "3\n00:00:01,000 --> 00:00:05,000\nSame start\n\nstray\n";

}  // namespace

void* operator new(size_t bytes) { return Allocate(bytes); }
void* operator new[](size_t bytes) { return Allocate(bytes); }
// The forms that give null for a failure (the sort asks for its buffer so)
// count and fail alike.
void* operator new(size_t bytes, const std::nothrow_t&) noexcept {
  try {
    return Allocate(bytes);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](size_t bytes, const std::nothrow_t& nothrow) noexcept { return operator new(bytes, nothrow); }
void operator delete(void* block, const std::nothrow_t&) noexcept { free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { free(block); }
void operator delete(void* block) noexcept { free(block); }
void operator delete[](void* block) noexcept { free(block); }
void operator delete(void* block, size_t) noexcept { free(block); }
void operator delete[](void* block, size_t) noexcept { free(block); }

namespace {

TEST(SubconvMemory, EveryFailedAllocationIsOneLineAndStatusTwo) {
  ScopedTempDir dir;
  const std::string in = dir.Write("in.srt", kSubrip);
  const std::string out = dir.File("out.bis");
  const char* const argv[] = {"--fps", "25", in.c_str(), out.c_str()};

  FileIo arming = PlatformFileIo();
  arming.open_for_reading = OpenAndArm;
  std::string standard_output, messages;
  ASSERT_EQ(1, RunSubconv(4, argv, standard_output, messages, arming)) << messages;
  const long total = g_allocations;
  const std::string converted = ReadFileBytes(out);
  ASSERT_FALSE(converted.empty());

  int failures = 0;
  for (long fail_at = 0; fail_at < total; ++fail_at) {
    SCOPED_TRACE("allocation " + std::to_string(fail_at) + " of " + std::to_string(total));
    remove(out.c_str());
    standard_output.clear();
    messages.clear();
    messages.reserve(4096);  // the test's own string takes no part in the count
    g_failed = false;
    g_fail_at = fail_at;
    const ExitStatus status = RunSubconv(4, argv, standard_output, messages, arming);
    g_fail_at = g_allocations_left = -1;
    // The sort asks for its buffer without throwing and does without one.
    if (!g_failed || status != 2) {
      EXPECT_EQ(1, status);
      EXPECT_EQ(converted, ReadFileBytes(out));
      continue;
    }
    ++failures;
    EXPECT_EQ(2, status);
    const size_t last_line = messages.rfind('\n', messages.size() - 2);
    const std::string last = messages.substr(last_line == std::string::npos ? 0 : last_line + 1);
    EXPECT_NE(std::string::npos, last.find(in)) << messages;
    EXPECT_NE(std::string::npos, last.find("memory")) << messages;
    EXPECT_EQ("", ReadFileBytes(out));
  }
  EXPECT_GT(failures, 0);
}

}  // namespace
