// The PNG writer's deflate stream: every kind of input comes back whole
// through stb's zlib reader, matches at the window's far end and at the
// longest length among them, and the same bytes give the same stream.
#include "tools/common/png/png_deflate.h"

#include <gtest/gtest.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "stb_image.h"

using namespace zamo;

namespace {

struct DeflateCase {
  const char* name;
  std::vector<uint8_t> bytes;
};

std::vector<uint8_t> Pseudorandom(size_t size, uint32_t seed) {
  std::vector<uint8_t> bytes(size);
  for (uint8_t& b : bytes) {
    seed = seed * 1103515245u + 12345u;
    b = uint8_t(seed >> 24);
  }
  return bytes;
}

std::vector<DeflateCase> Cases() {
  std::vector<DeflateCase> cases;
  cases.push_back({"empty", {}});
  cases.push_back({"one byte", {0xff}});
  cases.push_back({"two bytes, shorter than a match", {7, 7}});
  cases.push_back({"a run of zeros longer than the longest match", std::vector<uint8_t>(1000, 0)});
  // Every literal: the four ranges of the fixed codes.
  std::vector<uint8_t> every(256);
  for (size_t i = 0; i < every.size(); ++i) every[i] = uint8_t(i);
  cases.push_back({"every byte value once", every});
  // A block repeated exactly 32768 bytes later: the farthest distance.
  std::vector<uint8_t> far = Pseudorandom(32768 + 300, 1);
  for (size_t i = 32768; i < far.size(); ++i) far[i] = far[i - 32768];
  cases.push_back({"a repeat at the window's far end", far});
  // Beyond the window: the earlier copy can't be used.
  std::vector<uint8_t> beyond = Pseudorandom(40000 + 300, 2);
  for (size_t i = 40000; i < beyond.size(); ++i) beyond[i] = beyond[i - 40000];
  cases.push_back({"a repeat beyond the window", beyond});
  // Rows alike with small changes, as a picture's filtered rows are.
  std::vector<uint8_t> rows;
  const std::vector<uint8_t> row = Pseudorandom(1921, 3);
  for (uint32_t y = 0; y < 60; ++y) {
    rows.insert(rows.end(), row.begin(), row.end());
    rows[rows.size() - 1 - y * 13] ^= uint8_t(y);
  }
  cases.push_back({"rows alike", rows});
  cases.push_back({"no repeats", Pseudorandom(70000, 4)});
  return cases;
}

TEST(DeflateForPng, EveryInputComesBackWhole) {
  for (const DeflateCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    int size = 0;
    unsigned char* stream = DeflateForPng(c.bytes.data(), int(c.bytes.size()), &size, 0);
    ASSERT_NE(nullptr, stream);
    int again_size = 0;
    unsigned char* again = DeflateForPng(c.bytes.data(), int(c.bytes.size()), &again_size, 0);
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(stream), size_t(size)),
              std::string(reinterpret_cast<char*>(again), size_t(again_size)));
    free(again);
    // At most nine bits a byte, and the header, the block's end and the check.
    EXPECT_LE(size_t(size), c.bytes.size() * 9 / 8 + 8);
    int got_size = -1;
    // With the zlib header and its check.
    char* got = stbi_zlib_decode_malloc(reinterpret_cast<const char*>(stream), size, &got_size);
    free(stream);
    ASSERT_NE(nullptr, got) << stbi_failure_reason();
    const std::vector<uint8_t> back(got, got + got_size);
    free(got);
    ASSERT_EQ(c.bytes.size(), back.size());
    size_t differ = 0, first = 0;
    for (size_t i = 0; i < back.size(); ++i)
      if (back[i] != c.bytes[i] && differ++ == 0) first = i;
    EXPECT_EQ(0u, differ) << differ << " bytes differ, the first at " << first;
  }
}

TEST(DeflateForPng, RepeatsAreFoundAcrossTheWindow) {
  // A repeat at the farthest distance costs a few bits a match, not a
  // literal a byte.
  std::vector<uint8_t> far = Pseudorandom(32768 * 2, 5);
  for (size_t i = 32768; i < far.size(); ++i) far[i] = far[i - 32768];
  int size = 0;
  unsigned char* stream = DeflateForPng(far.data(), int(far.size()), &size, 0);
  ASSERT_NE(nullptr, stream);
  free(stream);
  // The first half as literals (8 or 9 bits each), the second nearly free.
  EXPECT_LT(size, 32768 * 9 / 8 + 32768 / 16);
}

}  // namespace
