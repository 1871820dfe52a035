// The scan: a byte-by-byte comparison that is run only where a match may
// start, with a block filter that passes over everything else.
//
// Why that gives the result of comparing every byte: the count of letters
// matched is 0 after any byte that is no letter of the word (it can't equal
// the letter expected next), and a match can only start where the word's
// first two letters stand side by side. So where a block holds no such pair,
// no match starts in it; and where one does, comparing from just behind the
// last byte in front of the block that is no letter of the word starts with
// the true count of 0.
#include "patch_scan.h"

#include <string.h>

#if defined(__GNUC__) && (defined(__SSE2__) || defined(__ARM_NEON))
#define PATCH_SCAN_HAS_VECTORS 1
#else
#define PATCH_SCAN_HAS_VECTORS 0
#endif

namespace {

// The only bit in which an ASCII letter's two cases differ. The filters
// compare bytes with it set, which finds both cases of a letter (and for a
// byte of the word that is no letter, one other value too: a filter may pass
// too much, the byte-by-byte comparison decides).
constexpr unsigned char kCaseBit = 0x20;

unsigned char Upper(unsigned char byte) {
  return (byte >= 'a' && byte <= 'z') ? static_cast<unsigned char>(byte - ('a' - 'A')) : byte;
}

struct ScanWord {
  unsigned char upper[kPatchWordLetters];
  unsigned char first_folded;   // first letter | kCaseBit
  unsigned char second_folded;  // second letter | kCaseBit
};

ScanWord MakeScanWord(const char* search_word) {
  ScanWord word;
  for (size_t k = 0; k < kPatchWordLetters; ++k) {
    word.upper[k] = Upper(static_cast<unsigned char>(search_word[k]));
  }
  word.first_folded = static_cast<unsigned char>(search_word[0] | kCaseBit);
  word.second_folded = static_cast<unsigned char>(search_word[1] | kCaseBit);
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

// Block filter in machine words: 32-bit words on a 32-bit target.
class WordFilter {
 public:
  using Word = uintptr_t;
  static constexpr size_t kWords = 4;
  static constexpr size_t kBlockBytes = kWords * sizeof(Word);

  explicit WordFilter(const ScanWord& word)
      : case_bits_(kOnes * kCaseBit), first_(kOnes * word.first_folded),
        second_(kOnes * word.second_folded) {}

  // Whether a match may start at one of block[0, kBlockBytes); reads
  // block[0, kBlockBytes].
  bool MayStartMatch(const unsigned char* block) const {
    Word pairs = 0;
    for (size_t k = 0; k < kWords; ++k) {
      Word here, next;
      memcpy(&here, block + k * sizeof(Word), sizeof here);
      memcpy(&next, block + k * sizeof(Word) + 1, sizeof next);
      pairs |= ZeroBytes((here | case_bits_) ^ first_) & ZeroBytes((next | case_bits_) ^ second_);
    }
    return pairs != 0;
  }

 private:
  static constexpr Word kOnes = ~Word(0) / 0xFF;
  static constexpr Word kLow7 = kOnes * 0x7F;

  // The top bit of each byte that is 0, and of no other byte.
  static Word ZeroBytes(Word v) { return ~(((v & kLow7) + kLow7) | v | kLow7); }

  Word case_bits_, first_, second_;
};

#if PATCH_SCAN_HAS_VECTORS
// Block filter in 16-byte vectors (the compiler's generic vectors, which the
// host's baseline instruction set carries).
class VectorFilter {
 public:
  static constexpr size_t kVectors = 4;
  static constexpr size_t kBlockBytes = kVectors * 16;

  explicit VectorFilter(const ScanWord& word)
      : case_bits_(Bytes{} + kCaseBit), first_(Bytes{} + word.first_folded),
        second_(Bytes{} + word.second_folded) {}

  bool MayStartMatch(const unsigned char* block) const {
    Flags pairs = {};
    for (size_t k = 0; k < kVectors; ++k) {
      pairs |= ((Load(block + k * 16) | case_bits_) == first_) &
               ((Load(block + k * 16 + 1) | case_bits_) == second_);
    }
    Halves halves = reinterpret_cast<Halves>(pairs);
    return (halves[0] | halves[1]) != 0;
  }

 private:
  typedef unsigned char Bytes __attribute__((vector_size(16)));
  typedef signed char Flags __attribute__((vector_size(16)));
  typedef uint64_t Halves __attribute__((vector_size(16)));

  static Bytes Load(const unsigned char* bytes) {
    Bytes v;
    memcpy(&v, bytes, sizeof v);
    return v;
  }

  Bytes case_bits_, first_, second_;
};
#endif

template <class Filter>
size_t FindMatchEndWith(const unsigned char* chunk, size_t bytes, size_t from,
                        const char* search_word, uint32_t* matched) {
  const ScanWord word = MakeScanWord(search_word);
  const Filter filter(word);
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
    while (i + Filter::kBlockBytes < bytes && !filter.MayStartMatch(chunk + i)) {
      i += Filter::kBlockBytes;
    }
    bool in_tail = i + Filter::kBlockBytes >= bytes;
    size_t j = i;
    while (j > settled && IsWordLetter(word, chunk[j - 1])) --j;
    // Compare through the block and then on until no partial match is open
    // (which finishes any match that starts in the block), so that the skip
    // resumes at a count of 0.
    size_t stop = in_tail ? bytes : i + Filter::kBlockBytes;
    count = 0;
    for (;;) {
      if (j == bytes) {
        *matched = count;
        return bytes;
      }
      if (j >= stop && count == 0) break;
      if (CompareByte(word, chunk[j++], &count)) {
        *matched = 0;
        return j - 1;
      }
    }
    settled = i = j;
  }
}

}  // namespace

size_t FindMatchEnd(const unsigned char* chunk, size_t bytes, size_t from,
                    const char* search_word, uint32_t* matched) {
#if PATCH_SCAN_HAS_VECTORS
  return FindMatchEndWith<VectorFilter>(chunk, bytes, from, search_word, matched);
#else
  return FindMatchEndWith<WordFilter>(chunk, bytes, from, search_word, matched);
#endif
}

size_t FindMatchEndInWords(const unsigned char* chunk, size_t bytes, size_t from,
                           const char* search_word, uint32_t* matched) {
  return FindMatchEndWith<WordFilter>(chunk, bytes, from, search_word, matched);
}
