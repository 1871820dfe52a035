// The patch pass with its file operations made to fail one at a time, and
// with file positions past 4 GiB.
#include "patcher/patch_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "patcher/patcher.h"
#include "patcher/patcher_platform.h"
#include "tests/support/test_support.h"

using namespace zamo::patcher;

namespace {

constexpr int64_t kGiB = int64_t(1) << 30;

// The target, held in memory. `base` is the file position of bytes[0], so
// that positions past 4 GiB need no file of that size.
struct FakeTarget {
  std::string bytes;
  int64_t base;
  int64_t position;
};

// Which call of each operation fails (counting from 1; 0 for none).
struct Faults {
  int read;
  int tell;
  int seek;
  int write;
  size_t write_bytes;  // what the failing write still writes
  int flush;
  bool close;
  bool allocate;
};

struct Calls {
  int reads, tells, seeks, writes, flushes, closes, allocations, releases;
  int64_t lowest_seek;
};

// One test's fake files, the context of its PatchIo.
struct Fake {
  FakeTarget target;
  Faults faults;
  Calls calls;
  std::string opened_path;
  int companion;  // what the companion opens return
};

Fake NewFake(const std::string& bytes, int64_t base = 0) {
  Fake fake = Fake();
  fake.target = {bytes, base, base};
  fake.calls.lowest_seek = INT64_MAX;
  return fake;
}

Fake& Of(void* context) { return *static_cast<Fake*>(context); }

void* FakeOpenForReading(void* context, const char*) { return &Of(context).companion; }

void* FakeOpenForUpdate(void* context, const char* path) {
  Of(context).opened_path = path;
  return &Of(context).target;
}

size_t FakeRead(void* context, void* file, void* buffer, size_t bytes, bool* failed) {
  Fake& fake = Of(context);
  FakeTarget* target = static_cast<FakeTarget*>(file);
  *failed = ++fake.calls.reads == fake.faults.read;
  if (*failed) return 0;
  int64_t at = target->position - target->base;
  size_t got = std::min(bytes, target->bytes.size() - static_cast<size_t>(at));
  memcpy(buffer, target->bytes.data() + at, got);
  target->position += static_cast<int64_t>(got);
  return got;
}

bool FakeTell(void* context, void* file, int64_t* position) {
  Fake& fake = Of(context);
  if (++fake.calls.tells == fake.faults.tell) return false;
  *position = static_cast<FakeTarget*>(file)->position;
  return true;
}

bool FakeSeek(void* context, void* file, int64_t position) {
  Fake& fake = Of(context);
  if (++fake.calls.seeks == fake.faults.seek) return false;
  fake.calls.lowest_seek = std::min(fake.calls.lowest_seek, position);
  static_cast<FakeTarget*>(file)->position = position;
  return true;
}

size_t FakeWrite(void* context, void* file, const void* bytes, size_t count) {
  Fake& fake = Of(context);
  FakeTarget* target = static_cast<FakeTarget*>(file);
  if (++fake.calls.writes == fake.faults.write) count = fake.faults.write_bytes;
  target->bytes.replace(static_cast<size_t>(target->position - target->base), count, static_cast<const char*>(bytes),
                        count);
  target->position += static_cast<int64_t>(count);
  return count;
}

bool FakeFlush(void* context, void*) { return ++Of(context).calls.flushes != Of(context).faults.flush; }

bool FakeClose(void* context, void* file) {
  Fake& fake = Of(context);
  if (file == &fake.companion) return true;
  ++fake.calls.closes;
  return !fake.faults.close;
}

void* FakeAllocate(void* context, size_t bytes) {
  Fake& fake = Of(context);
  if (fake.faults.allocate) return nullptr;
  ++fake.calls.allocations;
  return malloc(bytes);
}

void FakeRelease(void* context, void* block) {
  ++Of(context).calls.releases;
  free(block);
}

// The operations over `fake`, which must outlive the record's use.
PatchIo FakeIo(Fake& fake) {
  return {FakeOpenForReading, FakeOpenForUpdate, FakeRead,     FakeTell,    FakeSeek, FakeWrite,
          FakeFlush,          FakeClose,         FakeAllocate, FakeRelease, &fake};
}

// Everything written to `out` so far.
std::string Written(FILE* out) {
  fflush(out);
  long length = ftell(out);
  std::string text(static_cast<size_t>(length), '\0');
  rewind(out);
  size_t got = fread(&text[0], 1, text.size(), out);
  text.resize(got);
  return text;
}

const char kPatching[] = "Patching \"dir/game.exe\"...\n";
const char kWriteWarning[] = "WARNING: Could not write file. (Write Protection?)\n";
const char kWriteError[] = "ERROR: Could not write file \"game.exe\".\n";
const char kReadError[] = "ERROR: Could not read file \"game.exe\".\n";
const char kApplied[] = "Patch applied successfully.\n";

// Three matches; with chunks of 6 bytes the second straddles two of them.
const char kThreeMatches[] = "Bink-Bink-Bink";
constexpr size_t kSmallChunk = 6;

struct FaultCase {
  const char* name;
  Faults faults;
  const char* expected_bytes;
  std::string expected_output;  // after the "Patching" line
  bool expected_result;
};

// Each chunk that holds a match costs one tell; each match two seeks (to it
// and back), a write and, when the write succeeded, a flush. With chunks of 6
// bytes each match lies in a chunk of its own.
const FaultCase kFaultCases[] = {
    {"NoFault", {}, "Zamo-Zamo-Zamo", kApplied, true},
    {"WriteWritesNothing",
     {0, 0, 0, 2, 0, 0, false, false},
     "Zamo-Bink-Zamo",
     std::string(kWriteWarning) + kWriteError,
     false},
    {"WriteWritesPartOfTheWord",
     {0, 0, 0, 2, 2, 0, false, false},
     "Zamo-Zank-Zamo",
     std::string(kWriteWarning) + kWriteError,
     false},
    {"FlushFails", {0, 0, 0, 0, 0, 2, false, false}, "Zamo-Zamo-Zamo", std::string(kWriteWarning) + kWriteError, false},
    {"EveryFailedWriteIsReported",
     {0, 0, 0, 1, 0, 2, false, false},
     "Bink-Zamo-Zamo",
     std::string(kWriteWarning) + kWriteWarning + kWriteError,
     false},
    {"TellFailsAndEndsThePass",
     {0, 2, 0, 0, 0, 0, false, false},
     "Zamo-Bink-Bink",
     std::string(kWriteWarning) + kWriteError,
     false},
    {"MoveToTheMatchFailsAndEndsThePass",
     {0, 0, 3, 0, 0, 0, false, false},
     "Zamo-Bink-Bink",
     std::string(kWriteWarning) + kWriteError,
     false},
    {"MoveBackFailsAndEndsThePass",
     {0, 0, 4, 0, 0, 0, false, false},
     "Zamo-Zamo-Bink",
     std::string(kWriteWarning) + kWriteError,
     false},
    {"CloseFails", {0, 0, 0, 0, 0, 0, true, false}, "Zamo-Zamo-Zamo", kWriteError, false},
    {"ReadFails", {2, 0, 0, 0, 0, 0, false, false}, "Zamo-Bink-Bink", kReadError, false},
    {"ReadFailsAfterAWriteFailed",
     {2, 0, 0, 1, 0, 0, false, false},
     "Bink-Bink-Bink",
     std::string(kWriteWarning) + kWriteError + kReadError,
     false},
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class PatchFaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(PatchFaultTest, ReportsAndStops) {
  const FaultCase& c = GetParam();
  Fake fake = NewFake(kThreeMatches);
  fake.faults = c.faults;
  FILE* out = tmpfile();
  ASSERT_NE(out, nullptr);
  bool result = PatchFile(FakeIo(fake), out, "dir", "game.exe", kApplyWords, kSmallChunk);
  EXPECT_EQ(Written(out), kPatching + c.expected_output);
  fclose(out);
  EXPECT_EQ(result, c.expected_result);
  EXPECT_EQ(fake.target.bytes, c.expected_bytes);
  EXPECT_EQ(fake.opened_path, "dir/game.exe");
  EXPECT_EQ(fake.calls.allocations, 1);
  EXPECT_EQ(fake.calls.releases, 1);
  EXPECT_EQ(fake.calls.closes, 1);
}

INSTANTIATE_TEST_SUITE_P(Faults, PatchFaultTest, ::testing::ValuesIn(kFaultCases),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

// A failed write, read or close ends the run as a failure does: the usage
// text and status 1.
TEST(PatcherRunTest, FailedPassPrintsTheUsageAndFails) {
  const char kUsage[] =
      " USAGE: patcher [-u] [-d <Software Directory>] <Software Binary>\n"
      "  -u: uninstall the previously installed patch (revert changes)\n"
      "  -d: source path of the software to be patched\n";
  struct Row {
    const char* name;
    Faults faults;
    std::string expected_output;  // after the "Patching" line
    int expected_status;
  };
  const Row kRows[] = {
      {"NoFault", {}, kApplied, 0},
      {"WriteFails", {0, 0, 0, 1, 0, 0, false, false}, std::string(kWriteWarning) + kWriteError + kUsage, 1},
      {"ReadFails", {1, 0, 0, 0, 0, 0, false, false}, std::string(kReadError) + kUsage, 1},
      {"CloseFails", {0, 0, 0, 0, 0, 0, true, false}, std::string(kWriteError) + kUsage, 1},
      {"NoMemory",
       {0, 0, 0, 0, 0, 0, false, true},
       std::string("ERROR: Not enough memory. (Sad but true.)\n") + kUsage,
       1},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    Fake fake = NewFake("Bink");
    fake.faults = row.faults;
    FILE* out = tmpfile();
    ASSERT_NE(out, nullptr);
    char program[] = "patcher", directory_option[] = "-d", directory[] = "dir", binary[] = "game.exe";
    char* argv[] = {program, directory_option, directory, binary, nullptr};
    EXPECT_EQ(RunPatcher(4, argv, FakeIo(fake), out), row.expected_status);
    EXPECT_EQ(Written(out),
              "Subtitle Patch for Bink Videos\n\n \n \n \n \n\n" + std::string(kPatching) + row.expected_output);
    fclose(out);
  }
}

TEST(PatchFileTest, NoMemoryClosesTheFileUnchanged) {
  Fake fake = NewFake(kThreeMatches);
  fake.faults.allocate = true;
  FILE* out = tmpfile();
  ASSERT_NE(out, nullptr);
  EXPECT_FALSE(PatchFile(FakeIo(fake), out, "dir", "game.exe", kApplyWords));
  EXPECT_EQ(Written(out), std::string(kPatching) + "ERROR: Not enough memory. (Sad but true.)\n");
  fclose(out);
  EXPECT_EQ(fake.target.bytes, kThreeMatches);
  EXPECT_EQ(fake.calls.reads, 0);
  EXPECT_EQ(fake.calls.writes, 0);
  EXPECT_EQ(fake.calls.closes, 1);
}

TEST(PatchFileTest, TakesOneBufferOfTheChunkSize) {
  Fake fake = NewFake(std::string(200000, 'x') + "Bink");
  FILE* out = tmpfile();
  ASSERT_NE(out, nullptr);
  EXPECT_TRUE(PatchFile(FakeIo(fake), out, "dir", "game.exe", kApplyWords));
  fclose(out);
  EXPECT_EQ(fake.calls.allocations, 1);
  // Three full chunks, the rest, and the empty read at the end.
  EXPECT_EQ(fake.calls.reads, 5);
  EXPECT_EQ(fake.target.bytes.substr(200000), "Zamo");
}

// The system's copy of each read into the chunk is fastest into memory that
// starts at a page boundary; any size, down to the tests' small chunks.
TEST(PatchFileTest, ProgramChunkStartsAtAPageBoundary) {
  for (size_t bytes : {kChunkBytes, size_t(6), size_t(1)}) {
    void* chunk = kStdioPatchIo.allocate(nullptr, bytes);
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(chunk) % kPageBytes, 0u) << bytes << " bytes";
    memset(chunk, 0, bytes);
    kStdioPatchIo.release(nullptr, chunk);
  }
}

// The matches lie past 4 GiB; with the offsets kept in 32 bits the writes
// would land elsewhere and the fake would be asked to seek in front of its
// first byte.
TEST(PatchFileTest, PositionsPastFourGiB) {
  Fake fake = NewFake("xxBinkxxxBinkxx", 5 * kGiB + 3);
  FILE* out = tmpfile();
  ASSERT_NE(out, nullptr);
  unsigned char chunk[4];
  EXPECT_EQ(RunPatchPass(FakeIo(fake), out, &fake.target, chunk, sizeof chunk, kApplyWords), kPassCompleted);
  fclose(out);
  EXPECT_EQ(fake.target.bytes, "xxZamoxxxZamoxx");
  EXPECT_GE(fake.calls.lowest_seek, 5 * kGiB + 3);
}

// The same through the platform's own file positions, in a sparse file.
TEST(PatchFileTest, PlatformPositionsPastFourGiB) {
  ScopedTempDir dir;
  std::string path = dir.File("large.exe");
  const int64_t kAt = 4 * kGiB + 7;
  FILE* file = fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(PlatformSeek(file, kAt));
  ASSERT_EQ(fwrite("xBinkx", 1, 6, file), 6u);
  ASSERT_EQ(fclose(file), 0);

  void* target = kStdioPatchIo.open_for_update(nullptr, path.c_str());
  ASSERT_NE(target, nullptr);
  ASSERT_TRUE(PlatformSeek(static_cast<FILE*>(target), kAt - 2));
  int64_t position = 0;
  ASSERT_TRUE(PlatformTell(static_cast<FILE*>(target), &position));
  EXPECT_EQ(position, kAt - 2);
  FILE* out = tmpfile();
  ASSERT_NE(out, nullptr);
  unsigned char chunk[5];
  EXPECT_EQ(RunPatchPass(kStdioPatchIo, out, target, chunk, sizeof chunk, kApplyWords), kPassCompleted);
  EXPECT_EQ(Written(out), "");
  fclose(out);
  ASSERT_TRUE(kStdioPatchIo.close(nullptr, target));

  file = fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(PlatformSeek(file, kAt - 2));
  char bytes[9] = {};
  EXPECT_EQ(fread(bytes, 1, 8, file), 8u);
  fclose(file);
  EXPECT_EQ(std::string(bytes, 8), std::string("\0\0xZamox", 8));
}

}  // namespace
