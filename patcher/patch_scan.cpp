// The scan: a byte-by-byte comparison that is run only where a match may
// start, behind a block filter that passes over everything else.
//
// Why that gives the result of comparing every byte: a match can only start
// where the word's first two letters stand side by side (a "pair"), so where
// a filter finds no pair, no match starts; and the count of letters matched
// is 0 after any byte that is no letter of the word (it can't equal the letter
// expected next), so comparing from just behind the last such byte in front
// of a pair starts with the true count of 0.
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
// else: the word's first two bytes are letters.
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

// Every filter is a function FirstPair(chunk, from, bytes, word) that returns
// the index of the first pair that starts in chunk[from, bytes - 1), or
// `bytes` when there is none. It reads nothing outside chunk[from, bytes).

size_t FirstPairInBytes(const unsigned char* chunk, size_t from, size_t bytes, const ScanWord& word) {
  for (size_t i = from; i + 1 < bytes; ++i) {
    if ((chunk[i] | kCaseBit) == word.folded[0] && (chunk[i + 1] | kCaseBit) == word.folded[1]) return i;
  }
  return bytes;
}

// In machine words, 32-bit ones on a 32-bit target.
size_t FirstPairInWords(const unsigned char* chunk, size_t from, size_t bytes, const ScanWord& word) {
  using Word = uintptr_t;
  constexpr Word kOnes = ~Word(0) / 0xFF;
  constexpr Word kLow7 = kOnes * 0x7F;
  constexpr size_t kGroupBytes = sizeof(Word);
  constexpr size_t kBlockBytes = 4 * kGroupBytes;
  const Word case_bits = kOnes * kCaseBit;
  const Word first = kOnes * word.folded[0], second = kOnes * word.folded[1];
  // The top bit of each byte of `v` that is 0, and of no other byte.
  auto zero_bytes = [](Word v) { return ~(((v & kLow7) + kLow7) | v | kLow7); };
  // Pairs at bytes[0, kGroupBytes); reads bytes[0, kGroupBytes].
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

#if PATCH_SCAN_HAS_VECTORS
// In 16-byte vectors, which the host's baseline instruction set carries.
size_t FirstPairInVectors(const unsigned char* chunk, size_t from, size_t bytes, const ScanWord& word) {
  constexpr size_t kGroupBytes = 16;
  constexpr size_t kBlockBytes = 4 * kGroupBytes;
  const __m128i case_bits = _mm_set1_epi8(static_cast<char>(kCaseBit));
  const __m128i first = _mm_set1_epi8(static_cast<char>(word.folded[0]));
  const __m128i second = _mm_set1_epi8(static_cast<char>(word.folded[1]));
  // Pairs at bytes[0, kGroupBytes) as bytes of all ones; reads bytes[0, kGroupBytes].
  auto pairs_at = [&](const unsigned char* bytes_at) {
    __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes_at));
    __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes_at + 1));
    return _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(here, case_bits), first),
                         _mm_cmpeq_epi8(_mm_or_si128(next, case_bits), second));
  };
  size_t i = from;
  for (; i + kBlockBytes < bytes; i += kBlockBytes) {
    const unsigned char* block = chunk + i;
    __m128i p0 = pairs_at(block), p1 = pairs_at(block + kGroupBytes);
    __m128i p2 = pairs_at(block + 2 * kGroupBytes), p3 = pairs_at(block + 3 * kGroupBytes);
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(p0, p1), _mm_or_si128(p2, p3))) != 0) {
      uint64_t low = static_cast<uint32_t>(_mm_movemask_epi8(p0) | (_mm_movemask_epi8(p1) << 16));
      uint64_t high = static_cast<uint32_t>(_mm_movemask_epi8(p2) | (_mm_movemask_epi8(p3) << 16));
      return i + static_cast<size_t>(__builtin_ctzll(low | (high << 32)));
    }
  }
  return FirstPairInBytes(chunk, i, bytes, word);
}
#endif

#if PATCH_SCAN_HAS_WIDE_VECTORS
__attribute__((target("avx2"))) size_t FirstPairInWideVectors(const unsigned char* chunk, size_t from,
                                                              size_t bytes, const ScanWord& word) {
  constexpr size_t kGroupBytes = 32;
  constexpr size_t kBlockBytes = 4 * kGroupBytes;
  const __m256i case_bits = _mm256_set1_epi8(static_cast<char>(kCaseBit));
  const __m256i starts = _mm256_set1_epi16(static_cast<short>(word.folded[0] | (word.folded[1] << 8)));
  const __m256i follows = _mm256_set1_epi16(static_cast<short>(word.folded[1] | (word.folded[2] << 8)));
  auto pairs_at = [&](const unsigned char* bytes_at) __attribute__((target("avx2"))) {
    __m256i lanes = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes_at)), case_bits);
    return _mm256_or_si256(_mm256_cmpeq_epi16(lanes, starts), _mm256_cmpeq_epi16(lanes, follows));
  };
  size_t i = from;
  for (; i + kBlockBytes <= bytes; i += kBlockBytes) {
    const unsigned char* block = chunk + i;
    __m256i p0 = pairs_at(block), p1 = pairs_at(block + kGroupBytes);
    __m256i p2 = pairs_at(block + 2 * kGroupBytes), p3 = pairs_at(block + 3 * kGroupBytes);
    __m256i any = _mm256_or_si256(_mm256_or_si256(p0, p1), _mm256_or_si256(p2, p3));
    if (!_mm256_testz_si256(any, any)) {
      uint64_t low = static_cast<uint32_t>(_mm256_movemask_epi8(p0));
      uint64_t high = static_cast<uint32_t>(_mm256_movemask_epi8(p1));
      size_t at = i;
      if ((low | high) == 0) {
        at += 2 * kGroupBytes;
        low = static_cast<uint32_t>(_mm256_movemask_epi8(p2));
        high = static_cast<uint32_t>(_mm256_movemask_epi8(p3));
      }
      at += static_cast<size_t>(__builtin_ctzll(low | (high << 32)));
      return at > from ? at - 1 : from;
    }
  }
  return FirstPairInBytes(chunk, i > from ? i - 1 : from, bytes, word);
}

bool HasWideVectors() { return __builtin_cpu_supports("avx2"); }
#endif

using FirstPairFunction = size_t (*)(const unsigned char*, size_t, size_t, const ScanWord&);

size_t FindMatchEndWith(FirstPairFunction first_pair, const unsigned char* chunk, size_t bytes, size_t from,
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
    size_t pair = first_pair(chunk, i, bytes, word);
    // Compare from behind the last byte in front of the pair that is no
    // letter of the word, through the pair's first byte and then on until no
    // partial match is open, so that the filter resumes at a count of 0; or,
    // with no pair left, to the end of the chunk for the count there.
    size_t j = pair;
    while (j > settled && IsWordLetter(word, chunk[j - 1])) --j;
    count = 0;
    for (;;) {
      if (j == bytes) {
        *matched = count;
        return bytes;
      }
      if (j > pair && count == 0) break;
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
#if PATCH_SCAN_HAS_WIDE_VECTORS
  if (HasWideVectors()) {
    return FindMatchEndWith(FirstPairInWideVectors, chunk, bytes, from, search_word, matched);
  }
#endif
  return FindMatchEndInVectors(chunk, bytes, from, search_word, matched);
}

size_t FindMatchEndInWords(const unsigned char* chunk, size_t bytes, size_t from, const char* search_word,
                           uint32_t* matched) {
  return FindMatchEndWith(FirstPairInWords, chunk, bytes, from, search_word, matched);
}

size_t FindMatchEndInVectors(const unsigned char* chunk, size_t bytes, size_t from, const char* search_word,
                             uint32_t* matched) {
#if PATCH_SCAN_HAS_VECTORS
  return FindMatchEndWith(FirstPairInVectors, chunk, bytes, from, search_word, matched);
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
    return FindMatchEndWith(FirstPairInWideVectors, chunk, bytes, from, search_word, matched);
  }
#endif
  return FindMatchEndInVectors(chunk, bytes, from, search_word, matched);
}
