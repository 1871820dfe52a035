// The scan: a byte-by-byte comparison that is run only where a match may
// start, behind a filter that passes, a machine word at a time, over everything else.
//
// Why that gives the result of comparing every byte: the count of letters
// matched is 0 after any byte that is no letter of the word (it can't equal
// the letter expected next). So where a filter has found that no match starts
// in front of some byte, comparing from just behind the last byte in front of
// it that is no letter of the word starts with the true count of 0, and finds
// every match from there on.
#include "patch_scan.h"

#include <string.h>

namespace zamo::patcher {

namespace {

// The only bit in which an ASCII letter's two cases differ. The filter
// compares bytes with it set, which finds both cases of a letter and nothing
// else, as every byte of the words is a letter.
constexpr unsigned char kCaseBit = 0x20;

unsigned char Upper(unsigned char byte) {
  return (byte >= 'a' && byte <= 'z') ? static_cast<unsigned char>(byte - ('a' - 'A')) : byte;
}

struct ScanWord {
  unsigned char upper[kPatchWordLetters];
  unsigned char folded[kPatchWordLetters];  // letter | kCaseBit
};

ScanWord MakeScanWord(const char* search_word) {
  ScanWord word;
  for (size_t k = 0; k < kPatchWordLetters; ++k) {
    word.upper[k] = Upper(static_cast<unsigned char>(search_word[k]));
    word.folded[k] = static_cast<unsigned char>(search_word[k] | kCaseBit);
  }
  return word;
}

bool IsWordLetter(const ScanWord& word, unsigned char byte) {
  unsigned char upper = Upper(byte);
  for (size_t k = 0; k < kPatchWordLetters; ++k) {
    if (upper == word.upper[k]) return true;
  }
  return false;
}

// One byte of the plain comparison. Returns true when it completes a match.
bool CompareByte(const ScanWord& word, unsigned char byte, uint32_t* matched) {
  if (Upper(byte) != word.upper[*matched]) {
    *matched = 0;
    return false;
  }
  if (++*matched < kPatchWordLetters) return false;
  *matched = 0;
  return true;
}

// The filter looks for the word's first two letters side by side (a "pair"),
// with which every match starts.

// The first pair that starts in chunk[from, bytes - 1), or `bytes`.
size_t FirstPairInBytes(const unsigned char* chunk, size_t from, size_t bytes, const ScanWord& word) {
  for (size_t i = from; i + 1 < bytes; ++i) {
    if ((chunk[i] | kCaseBit) == word.folded[0] && (chunk[i + 1] | kCaseBit) == word.folded[1]) return i;
  }
  return bytes;
}

// Returns an index `j` in [from, bytes] such that no match starts in
// chunk[from, j): the first pair, or `bytes` when none starts in the rest of
// the chunk. It reads nothing outside chunk[from, bytes); the count of letters
// matched must be 0 in front of chunk[from].
//
// It works in machine words, 32-bit ones on a 32-bit target: pairs byte by
// byte, each word compared once with the first letter and, one byte on, with
// the second. Plain integer operations, so the same code runs on any i686
// processor and on the host.
size_t SkipInWords(const unsigned char* chunk, size_t from, size_t bytes, const ScanWord& word) {
  using Word = uintptr_t;
  constexpr Word kOnes = ~Word(0) / 0xFF;
  constexpr Word kLow7 = kOnes * 0x7F;
  constexpr size_t kGroupBytes = sizeof(Word);
  constexpr size_t kBlockBytes = 4 * kGroupBytes;
  const Word case_bits = kOnes * kCaseBit;
  const Word first = kOnes * word.folded[0], second = kOnes * word.folded[1];
  // The top bit of each byte of `v` that is 0, and of no other byte.
  auto zero_bytes = [](Word v) { return ~(((v & kLow7) + kLow7) | v | kLow7); };
  // Non-zero when a pair starts in bytes_at[0, kGroupBytes); reads bytes_at[0, kGroupBytes].
  auto pairs_at = [&](const unsigned char* bytes_at) {
    Word here, next;
    memcpy(&here, bytes_at, sizeof here);
    memcpy(&next, bytes_at + 1, sizeof next);
    return zero_bytes((here | case_bits) ^ first) & zero_bytes((next | case_bits) ^ second);
  };
  size_t i = from;
  for (; i + kBlockBytes < bytes; i += kBlockBytes) {
    const unsigned char* block = chunk + i;
    if ((pairs_at(block) | pairs_at(block + kGroupBytes) | pairs_at(block + 2 * kGroupBytes) |
         pairs_at(block + 3 * kGroupBytes)) != 0) {
      return FirstPairInBytes(chunk, i, i + kBlockBytes + 1, word);
    }
  }
  return FirstPairInBytes(chunk, i, bytes, word);
}

}  // namespace

const PatchWords kApplyWords = {"Bink", "Zamo", "applied"};
const PatchWords kRevertWords = {"Zamo", "Bink", "reverted"};

size_t FindMatchEnd(const unsigned char* chunk, size_t bytes, size_t from, const char* search_word, uint32_t* matched) {
  const ScanWord word = MakeScanWord(search_word);
  uint32_t count = *matched;
  size_t i = from;
  while (count != 0 && i < bytes) {
    if (CompareByte(word, chunk[i++], &count)) {
      *matched = 0;
      return i - 1;
    }
  }
  if (count != 0) {
    *matched = count;
    return bytes;
  }
  size_t settled = i;  // the count is 0 in front of chunk[settled]
  for (;;) {
    size_t candidate = SkipInWords(chunk, i, bytes, word);
    // Compare from behind the last byte in front of the candidate that is no
    // letter of the word, through the candidate and then on until no partial
    // match is open, so that the filter resumes at a count of 0; or, when no
    // match starts in the rest of the chunk, to its end for the count there.
    size_t j = candidate;
    while (j > settled && IsWordLetter(word, chunk[j - 1])) --j;
    count = 0;
    for (;;) {
      if (j == bytes) {
        *matched = count;
        return bytes;
      }
      if (j > candidate && count == 0) break;
      if (CompareByte(word, chunk[j++], &count)) {
        *matched = 0;
        return j - 1;
      }
    }
    settled = i = j;
  }
}

}  // namespace zamo::patcher
