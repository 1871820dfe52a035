// The scan: a byte-by-byte comparison that is run only where a match may
// start, behind a block filter that passes over everything else.
//
// Why that gives the result of comparing every byte: the count of letters
// matched is 0 after any byte that is no letter of the word (it can't equal
// the letter expected next), and a match can only start where two letters of
// the word stand side by side as they do in the word. So where a filter finds
// no such pair, no match starts; and where it finds one, comparing from just
// behind the last byte in front of it that is no letter of the word starts
// with the true count of 0.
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

// A filter reads a block of kBlockBytes in groups of kGroupBytes, as 16-bit
// lanes: a match that starts at an even offset holds the word's first two
// letters in one lane, one that starts at an odd offset its second and third
// letters in the next lane. So MayStartMatch(block) is false only when no
// match starts at block[-1, kBlockBytes - 1); when it is true, FirstGroup
// gives the offset of the first group with such a lane, and no match starts
// at block[-1, offset - 1). Neither reads outside block[0, kBlockBytes).

// The two lanes a filter looks for, in memory order.
uint16_t Lane(unsigned char first, unsigned char second) {
  const unsigned char bytes[2] = {first, second};
  uint16_t lane;
  memcpy(&lane, bytes, sizeof lane);
  return lane;
}

// Block filter in machine words, 32-bit ones on a 32-bit target.
class WordFilter {
 public:
  using Word = uintptr_t;
  static constexpr size_t kGroupBytes = sizeof(Word);
  static constexpr size_t kBlockBytes = 4 * kGroupBytes;

  explicit WordFilter(const ScanWord& word)
      : case_bits_(kLaneOnes * (kCaseBit * 0x0101)), starts_(kLaneOnes * Lane(word.folded[0], word.folded[1])),
        follows_(kLaneOnes * Lane(word.folded[1], word.folded[2])) {}

  bool MayStartMatch(const unsigned char* block) const {
    return (PairsAt(block) | PairsAt(block + kGroupBytes) | PairsAt(block + 2 * kGroupBytes) |
            PairsAt(block + 3 * kGroupBytes)) != 0;
  }

  size_t FirstGroup(const unsigned char* block) const {
    size_t offset = 0;
    while (offset + kGroupBytes < kBlockBytes && PairsAt(block + offset) == 0) offset += kGroupBytes;
    return offset;
  }

 private:
  static constexpr Word kLaneOnes = ~Word(0) / 0xFFFF;
  static constexpr Word kLow15 = kLaneOnes * 0x7FFF;

  // The top bit of each lane that is 0, and of no other lane.
  static Word ZeroLanes(Word v) { return ~(((v & kLow15) + kLow15) | v | kLow15); }

  Word PairsAt(const unsigned char* bytes) const {
    Word lanes;
    memcpy(&lanes, bytes, sizeof lanes);
    lanes |= case_bits_;
    return ZeroLanes(lanes ^ starts_) | ZeroLanes(lanes ^ follows_);
  }

  Word case_bits_, starts_, follows_;
};

#if PATCH_SCAN_HAS_VECTORS
// Block filter in the compiler's generic vectors of 16 bytes, which the
// host's baseline instruction set carries.
class VectorFilter {
 public:
  static constexpr size_t kGroupBytes = 16;
  static constexpr size_t kBlockBytes = 8 * kGroupBytes;

  explicit VectorFilter(const ScanWord& word)
      : case_bits_(Lanes{} + kCaseBits), starts_(Lanes{} + Lane(word.folded[0], word.folded[1])),
        follows_(Lanes{} + Lane(word.folded[1], word.folded[2])) {}

  // Written out rather than looped: the compiler doesn't unroll the loop at
  // the build's optimisation level, and the loop's own work would cost a
  // third of the speed.
  bool MayStartMatch(const unsigned char* block) const {
    return Any(((PairsAt(block) | PairsAt(block + kGroupBytes)) |
                (PairsAt(block + 2 * kGroupBytes) | PairsAt(block + 3 * kGroupBytes))) |
               ((PairsAt(block + 4 * kGroupBytes) | PairsAt(block + 5 * kGroupBytes)) |
                (PairsAt(block + 6 * kGroupBytes) | PairsAt(block + 7 * kGroupBytes))));
  }

  size_t FirstGroup(const unsigned char* block) const {
    size_t offset = 0;
    while (offset + kGroupBytes < kBlockBytes && !Any(PairsAt(block + offset))) offset += kGroupBytes;
    return offset;
  }

 private:
  typedef uint16_t Lanes __attribute__((vector_size(16)));
  typedef int16_t Flags __attribute__((vector_size(16)));
  typedef uint64_t Halves __attribute__((vector_size(16)));

  static constexpr uint16_t kCaseBits = kCaseBit * 0x0101;

  static bool Any(Flags flags) {
    Halves halves = reinterpret_cast<Halves>(flags);
    return (halves[0] | halves[1]) != 0;
  }

  Flags PairsAt(const unsigned char* bytes) const {
    Lanes lanes;
    memcpy(&lanes, bytes, sizeof lanes);
    lanes |= case_bits_;
    return (lanes == starts_) | (lanes == follows_);
  }

  Lanes case_bits_, starts_, follows_;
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
    while (i + Filter::kBlockBytes <= bytes && !filter.MayStartMatch(chunk + i)) {
      i += Filter::kBlockBytes;
    }
    // Compare from `j` through `stop` and then on until no partial match is
    // open, so that the skip resumes at a count of 0: from the group that
    // holds a pair, or to the end of the chunk when too little is left for a
    // block. A match may start one byte in front of either.
    size_t j = i, stop = bytes;
    if (i + Filter::kBlockBytes <= bytes) {
      size_t group = i + filter.FirstGroup(chunk + i);
      j = group > settled ? group - 1 : settled;
      stop = group + Filter::kGroupBytes;
    }
    while (j > settled && IsWordLetter(word, chunk[j - 1])) --j;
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
