// The scan: a byte-by-byte comparison that is run only where a match may
// start, behind a block filter that passes over everything else.
//
// Why that gives the result of comparing every byte: the count of letters
// matched is 0 after any byte that is no letter of the word (it can't equal
// the letter expected next). So where a filter has found that no match starts
// in front of some byte, comparing from just behind the last byte in front of
// it that is no letter of the word starts with the true count of 0, and finds
// every match from there on.
#include "patch_scan.h"

#include <string.h>

#if defined(__GNUC__) && defined(__SSE2__)
#include <immintrin.h>
#define PATCH_SCAN_HAS_VECTORS 1
#else
#define PATCH_SCAN_HAS_VECTORS 0
#endif

// 32-byte vectors are chosen at run time, so only a build for a processor
// that may have them carries them; the 32-bit Windows build never does.
#if PATCH_SCAN_HAS_VECTORS && defined(__x86_64__)
#define PATCH_SCAN_HAS_WIDE_VECTORS 1
#else
#define PATCH_SCAN_HAS_WIDE_VECTORS 0
#endif

namespace {

// The only bit in which an ASCII letter's two cases differ. The filters
// compare bytes with it set, which finds both cases of a letter and nothing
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

// A filter is a function Skip(chunk, from, bytes, word) that returns an index
// `j` in [from, bytes] such that no match starts in chunk[from, j): `bytes`
// when none starts in the rest of the chunk, and otherwise a place at or just
// in front of where one may start. It reads nothing outside chunk[from, bytes).
// The count of letters matched must be 0 in front of chunk[from].
//
// The filters look for the word's first two letters side by side (a "pair"),
// with which every match starts.

// The first pair that starts in chunk[from, bytes - 1), or `bytes`.
size_t FirstPairInBytes(const unsigned char* chunk, size_t from, size_t bytes, const ScanWord& word) {
  for (size_t i = from; i + 1 < bytes; ++i) {
    if ((chunk[i] | kCaseBit) == word.folded[0] && (chunk[i + 1] | kCaseBit) == word.folded[1]) return i;
  }
  return bytes;
}

// In machine words, 32-bit ones on a 32-bit target: pairs byte by byte, each
// word compared once with the first letter and, one byte on, with the second.
// Returns the first pair, as FirstPairInBytes does.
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

// The vector filters read a block in groups of one vector each, as 16-bit
// lanes: a match that starts at an even offset holds the word's first two
// letters in one lane, one that starts at an odd offset its second and third
// letters in the next lane. That takes half the loads and a fifth fewer
// operations than looking for pairs at every byte, and gave a fifth more
// speed. So when no lane of a block at `i` holds either, no match starts in
// chunk[i - 1, i + block - 1); when the first that does is at `at`, none
// starts in chunk[i - 1, at - 1).

#if PATCH_SCAN_HAS_VECTORS
// In 16-byte vectors, which the host's baseline instruction set carries.
size_t SkipInVectors(const unsigned char* chunk, size_t from, size_t bytes, const ScanWord& word) {
  constexpr size_t kGroupBytes = 16;
  constexpr size_t kBlockBytes = 4 * kGroupBytes;
  const __m128i case_bits = _mm_set1_epi8(static_cast<char>(kCaseBit));
  const __m128i starts = _mm_set1_epi16(static_cast<short>(word.folded[0] | (word.folded[1] << 8)));
  const __m128i follows = _mm_set1_epi16(static_cast<short>(word.folded[1] | (word.folded[2] << 8)));
  // Lanes of all ones where the group at bytes_at holds either.
  auto lanes_at = [&](const unsigned char* bytes_at) {
    __m128i lanes = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes_at)), case_bits);
    return _mm_or_si128(_mm_cmpeq_epi16(lanes, starts), _mm_cmpeq_epi16(lanes, follows));
  };
  size_t i = from;
  for (; i + kBlockBytes <= bytes; i += kBlockBytes) {
    const unsigned char* block = chunk + i;
    __m128i l0 = lanes_at(block), l1 = lanes_at(block + kGroupBytes);
    __m128i l2 = lanes_at(block + 2 * kGroupBytes), l3 = lanes_at(block + 3 * kGroupBytes);
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(l0, l1), _mm_or_si128(l2, l3))) != 0) {
      uint32_t low = static_cast<uint32_t>(_mm_movemask_epi8(l0)) |
                     (static_cast<uint32_t>(_mm_movemask_epi8(l1)) << 16);
      uint32_t high = static_cast<uint32_t>(_mm_movemask_epi8(l2)) |
                      (static_cast<uint32_t>(_mm_movemask_epi8(l3)) << 16);
      size_t at = i + (low != 0 ? __builtin_ctz(low) : 2 * kGroupBytes + __builtin_ctz(high));
      return at > from ? at - 1 : from;
    }
  }
  return FirstPairInBytes(chunk, i > from ? i - 1 : from, bytes, word);
}
#endif

#if PATCH_SCAN_HAS_WIDE_VECTORS
// In 32-byte vectors, on a processor that has them; compiled for them alone,
// so that only a caller that has asked the processor calls it.
__attribute__((target("avx2"))) size_t SkipInWideVectors(const unsigned char* chunk, size_t from, size_t bytes,
                                                         const ScanWord& word) {
  constexpr size_t kGroupBytes = 32;
  constexpr size_t kBlockBytes = 4 * kGroupBytes;
  const __m256i case_bits = _mm256_set1_epi8(static_cast<char>(kCaseBit));
  const __m256i starts = _mm256_set1_epi16(static_cast<short>(word.folded[0] | (word.folded[1] << 8)));
  const __m256i follows = _mm256_set1_epi16(static_cast<short>(word.folded[1] | (word.folded[2] << 8)));
  // Lanes of all ones where the group at bytes_at holds either.
  auto lanes_at = [&](const unsigned char* bytes_at) __attribute__((target("avx2"))) {
    __m256i lanes = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes_at)), case_bits);
    return _mm256_or_si256(_mm256_cmpeq_epi16(lanes, starts), _mm256_cmpeq_epi16(lanes, follows));
  };
  size_t i = from;
  for (; i + kBlockBytes <= bytes; i += kBlockBytes) {
    const unsigned char* block = chunk + i;
    __m256i l0 = lanes_at(block), l1 = lanes_at(block + kGroupBytes);
    __m256i l2 = lanes_at(block + 2 * kGroupBytes), l3 = lanes_at(block + 3 * kGroupBytes);
    __m256i any = _mm256_or_si256(_mm256_or_si256(l0, l1), _mm256_or_si256(l2, l3));
    if (!_mm256_testz_si256(any, any)) {
      uint64_t low = static_cast<uint32_t>(_mm256_movemask_epi8(l0)) |
                     (uint64_t(static_cast<uint32_t>(_mm256_movemask_epi8(l1))) << 32);
      uint64_t high = static_cast<uint32_t>(_mm256_movemask_epi8(l2)) |
                      (uint64_t(static_cast<uint32_t>(_mm256_movemask_epi8(l3))) << 32);
      size_t at = i + (low != 0 ? __builtin_ctzll(low) : 2 * kGroupBytes + __builtin_ctzll(high));
      return at > from ? at - 1 : from;
    }
  }
  return FirstPairInBytes(chunk, i > from ? i - 1 : from, bytes, word);
}

bool HasWideVectors() { return __builtin_cpu_supports("avx2"); }
#endif

using SkipFunction = size_t (*)(const unsigned char*, size_t, size_t, const ScanWord&);

size_t FindMatchEndWith(SkipFunction skip, const unsigned char* chunk, size_t bytes, size_t from,
                        const char* search_word, uint32_t* matched) {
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
    size_t candidate = skip(chunk, i, bytes, word);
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

}  // namespace

size_t FindMatchEnd(const unsigned char* chunk, size_t bytes, size_t from, const char* search_word,
                    uint32_t* matched) {
  return FindMatchEndInWideVectors(chunk, bytes, from, search_word, matched);
}

size_t FindMatchEndInWords(const unsigned char* chunk, size_t bytes, size_t from, const char* search_word,
                           uint32_t* matched) {
  return FindMatchEndWith(SkipInWords, chunk, bytes, from, search_word, matched);
}

size_t FindMatchEndInVectors(const unsigned char* chunk, size_t bytes, size_t from, const char* search_word,
                             uint32_t* matched) {
#if PATCH_SCAN_HAS_VECTORS
  return FindMatchEndWith(SkipInVectors, chunk, bytes, from, search_word, matched);
#else
  return FindMatchEndInWords(chunk, bytes, from, search_word, matched);
#endif
}

bool PatchScanHasWideVectors() {
#if PATCH_SCAN_HAS_WIDE_VECTORS
  return HasWideVectors();
#else
  return false;
#endif
}

size_t FindMatchEndInWideVectors(const unsigned char* chunk, size_t bytes, size_t from,
                                 const char* search_word, uint32_t* matched) {
#if PATCH_SCAN_HAS_WIDE_VECTORS
  if (HasWideVectors()) {
    return FindMatchEndWith(SkipInWideVectors, chunk, bytes, from, search_word, matched);
  }
#endif
  return FindMatchEndInVectors(chunk, bytes, from, search_word, matched);
}
