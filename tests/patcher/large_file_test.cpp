// A whole patch pass, through the real file operations, over a sparse file
// of exactly 4 GiB: matches past 2 GiB, across 2 GiB and 3 GiB, and in the
// file's last four bytes are all replaced, and every other byte of the 4 GiB
// reads as before. Offsets past 31 and 32 bits go through the platform's
// file positions. It reads the whole file several times, so the sanitizer
// build leaves it out.
#include <gtest/gtest.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "patcher/patch_file.h"
#include "patcher/patcher_platform.h"
#include "tests/support/test_support.h"

using namespace zamo::patcher;

namespace {

const int64_t kGiB = int64_t(1) << 30;
const int64_t kFileBytes = 4 * kGiB;

// What stands where in the file; every other byte is 0 (a hole).
struct Piece {
  int64_t at;
  const char* bytes[3];  // at first, patched, reverted
};
enum Stage { kAtFirst, kPatched, kReverted };
const Piece kPieces[] = {
    {100, {"Bink", "Zamo", "Bink"}},                            // near the start
    {2 * kGiB - 2, {"bINk", "Zamo", "Bink"}},                   // across 2^31
    {2 * kGiB + 5, {"Bink", "Zamo", "Bink"}},                   // past 31 bits
    {3 * kGiB - 2, {"BINK", "Zamo", "Bink"}},                   // across a chunk boundary
    {3 * kGiB + 100, {"BinBinkX", "BinBinkX", "BinBinkX"}},     // the "B" that breaks "Bin" starts nothing
    {3 * kGiB + 150, {"BinBBinkX", "BinBZamoX", "BinBBinkX"}},  // the next "B" does
    {3 * kGiB + 200, {"Bin", "Bin", "Bin"}},                    // no match: stays
    {kFileBytes - 4, {"Bink", "Zamo", "Bink"}},                 // the last four bytes, ending at 2^32 - 1
};
const size_t kMatches = 6;  // pieces with a match

std::string Written(FILE* out) {
  std::string text;
  rewind(out);
  for (int c; (c = fgetc(out)) != EOF;) text += char(c);
  return text;
}

// Compares the whole file with the holes and the pieces at `stage`, a block
// at a time. Returns the first offset that differs, or -1.
int64_t FirstDifference(const std::string& path, Stage stage) {
  const size_t kBlockBytes = 8 << 20;
  std::vector<char> expected(kBlockBytes), got(kBlockBytes);
  FILE* file = fopen(path.c_str(), "rb");
  if (!file) return 0;
  int64_t at = 0;
  for (size_t n; (n = fread(got.data(), 1, kBlockBytes, file)) > 0; at += int64_t(n)) {
    memset(expected.data(), 0, n);
    for (const Piece& piece : kPieces) {
      const char* bytes = piece.bytes[stage];
      for (int64_t i = 0; i < int64_t(strlen(bytes)); ++i) {
        if (piece.at + i >= at && piece.at + i < at + int64_t(n)) expected[size_t(piece.at + i - at)] = bytes[i];
      }
    }
    if (memcmp(expected.data(), got.data(), n) != 0) {
      for (size_t i = 0; i < n; ++i)
        if (expected[i] != got[i]) {
          fclose(file);
          return at + int64_t(i);
        }
    }
  }
  fclose(file);
  return at == kFileBytes ? -1 : at;
}

TEST(LargeFileTest, MatchesPastTwoAndUpToFourGiBAreReplacedAndNothingElse) {
  ScopedTempDir dir;
  const std::string path = dir.File("large.exe");
  FILE* file = fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  for (const Piece& piece : kPieces) {
    ASSERT_TRUE(PlatformSeek(file, piece.at));
    const char* bytes = piece.bytes[kAtFirst];
    ASSERT_EQ(fwrite(bytes, 1, strlen(bytes), file), strlen(bytes));
  }
  ASSERT_EQ(fclose(file), 0);
  struct stat before;
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  ASSERT_EQ(before.st_size, kFileBytes);
  ASSERT_EQ(FirstDifference(path, kAtFirst), -1);

  FILE* out = tmpfile();
  ASSERT_NE(out, nullptr);
  EXPECT_TRUE(PatchFile(kStdioPatchIo, out, dir.path().c_str(), "large.exe", kApplyWords));
  EXPECT_NE(Written(out).find("Patch applied successfully."), std::string::npos) << Written(out);
  fclose(out);
  EXPECT_EQ(FirstDifference(path, kPatched), -1) << "first byte that is not as expected after the patch";

  // Nothing was written into the holes, and the size is the same.
  struct stat after;
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_size, kFileBytes);
  EXPECT_LE(after.st_blocks, before.st_blocks + int64_t(kMatches) * 8) << "blocks of the sparse file";

  out = tmpfile();
  ASSERT_NE(out, nullptr);
  EXPECT_TRUE(PatchFile(kStdioPatchIo, out, dir.path().c_str(), "large.exe", kRevertWords));
  fclose(out);
  EXPECT_EQ(FirstDifference(path, kReverted), -1) << "first byte that is not as expected after the revert";
}

}  // namespace
