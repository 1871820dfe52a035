// The scan against the plainest possible comparison, on random input
// cut into random chunks.
#include "patcher/patch_scan.h"

#include <gtest/gtest.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

using namespace zamo::patcher;

namespace {

unsigned char Upper(unsigned char byte) { return byte >= 'a' && byte <= 'z' ? byte - 32 : byte; }

// Every byte compared in turn, with no skipping at all.
std::vector<uint64_t> PlainMatchStarts(const std::string& bytes, const char* word) {
  std::vector<uint64_t> starts;
  size_t matched = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (Upper(static_cast<unsigned char>(bytes[i])) != Upper(static_cast<unsigned char>(word[matched]))) {
      matched = 0;
    } else if (++matched == 4) {
      starts.push_back(i - 3);
      matched = 0;
    }
  }
  return starts;
}

// The scan as the patch pass drives it, chunk by chunk, each chunk of a
// random size from 1 to `largest_chunk` bytes.
std::vector<uint64_t> ScannedMatchStarts(const std::string& bytes, const char* word, std::mt19937& random,
                                         size_t largest_chunk) {
  std::vector<uint64_t> starts;
  std::uniform_int_distribution<size_t> chunk_size(1, largest_chunk);
  uint32_t matched = 0;
  for (size_t offset = 0; offset < bytes.size();) {
    size_t n = std::min(chunk_size(random), bytes.size() - offset);
    // A copy of exactly n bytes, so that a read past the chunk is caught
    // under the sanitizers.
    std::vector<unsigned char> chunk(bytes.begin() + offset, bytes.begin() + offset + n);
    for (size_t end = FindMatchEnd(chunk.data(), n, 0, word, &matched); end < n;
         end = FindMatchEnd(chunk.data(), n, end + 1, word, &matched)) {
      EXPECT_EQ(matched, 0u);
      starts.push_back(offset + end - 3);
    }
    EXPECT_LE(matched, 3u);
    offset += n;
  }
  return starts;
}

// Random bytes, mostly from the letters of both words in both cases and
// their neighbours with the top bit set, so that partial matches, broken
// matches and chains of first letters are common.
std::string RandomBytes(std::mt19937& random, size_t count, int letter_percent) {
  static const char kLetters[] = "BbIiNnKkZzAaMmOo\xc2\xe2\xc9\xce\xcb\xda\xc1\xcd\xcf\x02\x09";
  std::uniform_int_distribution<int> percent(0, 99);
  std::uniform_int_distribution<int> any_byte(0, 255);
  std::uniform_int_distribution<size_t> letter(0, sizeof kLetters - 2);
  std::string bytes(count, '\0');
  for (char& byte : bytes) {
    byte = percent(random) < letter_percent ? kLetters[letter(random)] : static_cast<char>(any_byte(random));
  }
  return bytes;
}

TEST(PatchScanTest, FindsWhatThePlainComparisonFindsOnRandomInput) {
  std::mt19937 random(20261222);
  const int kLetterPercents[] = {0, 2, 30, 90};
  const size_t kLargestChunks[] = {1, 5, 70, 300, 65536};
  int round = 0;
  for (const char* word : {"Bink", "Zamo"}) {
    for (int letter_percent : kLetterPercents) {
      for (size_t largest_chunk : kLargestChunks) {
        for (int repeat = 0; repeat < 4; ++repeat, ++round) {
          std::uniform_int_distribution<size_t> length(0, 70000);
          std::string bytes = RandomBytes(random, length(random), letter_percent);
          SCOPED_TRACE(testing::Message() << "word " << word << ", letters " << letter_percent << "%, chunks up to "
                                          << largest_chunk << ", round " << round);
          std::vector<uint64_t> expected = PlainMatchStarts(bytes, word);
          std::vector<uint64_t> found = ScannedMatchStarts(bytes, word, random, largest_chunk);
          ASSERT_EQ(found.size(), expected.size());
          if (!found.empty()) {
            EXPECT_EQ(0, memcmp(found.data(), expected.data(), found.size() * sizeof(uint64_t)));
          }
        }
      }
    }
  }
}

// Two matches placed at every pair of offsets around the blocks the skip
// works in, the first after every kind of partial match, in an otherwise
// empty chunk.
TEST(PatchScanTest, FindsWhatThePlainComparisonFindsAroundEveryBlockEdge) {
  const char* kPrefixes[] = {"", "B", "b", "Bi", "BIn", "BB", "BBB", "Bk", "\xc2"};
  const unsigned char* chunk = nullptr;
  for (const char* prefix : kPrefixes) {
    std::string first = std::string(prefix) + "bInK";
    for (size_t at = 0; at < 140; ++at) {
      for (size_t second_at = at + first.size() - 2; second_at < at + 150; ++second_at) {
        std::string bytes(300, 'x');
        bytes.replace(at, first.size(), first);
        bytes.replace(second_at, 5, "BBink");
        std::vector<uint64_t> expected = PlainMatchStarts(bytes, "Bink");
        std::vector<uint64_t> found;
        uint32_t matched = 0;
        chunk = reinterpret_cast<const unsigned char*>(bytes.data());
        for (size_t end = FindMatchEnd(chunk, bytes.size(), 0, "Bink", &matched); end < bytes.size();
             end = FindMatchEnd(chunk, bytes.size(), end + 1, "Bink", &matched)) {
          found.push_back(end - 3);
        }
        ASSERT_EQ(found, expected) << "\"" << first << "\" at " << at << ", \"BBink\" at " << second_at;
      }
    }
  }
}

TEST(PatchScanTest, CarriesAPartialMatchOutOfTheChunk) {
  const unsigned char chunk[] = {'x', 'B', 'i', 'n'};
  uint32_t matched = 0;
  EXPECT_EQ(FindMatchEnd(chunk, sizeof chunk, 0, "Bink", &matched), sizeof chunk);
  EXPECT_EQ(matched, 3u);
  const unsigned char next[] = {'K', 'B', 'i'};
  EXPECT_EQ(FindMatchEnd(next, sizeof next, 0, "Bink", &matched), 0u);
  EXPECT_EQ(matched, 0u);
  EXPECT_EQ(FindMatchEnd(next, sizeof next, 1, "Bink", &matched), sizeof next);
  EXPECT_EQ(matched, 2u);
}

}  // namespace
