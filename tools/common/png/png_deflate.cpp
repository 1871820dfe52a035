// Deflate with the fixed codes (RFC 1951, 3.2.6) and a hash table of the
// last position of each three bytes: a PNG's filtered rows repeat in runs
// and in rows alike, which the one candidate finds about as well as a long
// search.
#include "png_deflate.h"

#include <stdlib.h>
#include <string.h>

#include <vector>

namespace zamo {

namespace {

const int kMinMatch = 3;                       // bytes
const int kMaxMatch = 258;                     // bytes
const int kInsertedMatch = 16;                 // bytes: the positions of a longer match are not candidates
const int kWindow = 32768;                     // bytes back a match may reach
const int kHashBits = 15;                      // the table's 2^15 entries
const uint32_t kHashMultiplier = 2654435761u;  // Knuth's, spreads three bytes over the table
const uint32_t kAdlerModulus = 65521;
const int kAdlerRun = 5552;  // bytes summed before the sums could overflow 32 bits
const int kEndOfBlock = 256;
const int kFirstLengthCode = 257;

// The first length of each length code 257..285, its extra bits; the same
// for the distance codes 0..29.
const int kLengthBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                           31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const int kLengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const int kLengthCodes = 29;
const int kDistanceBase[] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                             193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const int kDistanceExtra[] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                              6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
const int kDistanceCodes = 30;

// Bits go out from the lowest; Huffman codes from their highest bit, so
// they are reversed on the way in.
struct BitWriter {
  unsigned char* out;
  size_t at;
  uint64_t bits;
  int count;
};

void PutBits(BitWriter& w, uint32_t value, int count) {
  w.bits |= uint64_t(value) << w.count;
  w.count += count;
  while (w.count >= 8) {
    w.out[w.at++] = uint8_t(w.bits);
    w.bits >>= 8;
    w.count -= 8;
  }
}

uint32_t Reversed(uint32_t code, int count) {
  uint32_t r = 0;
  for (int i = 0; i < count; ++i) r |= ((code >> i) & 1) << (count - 1 - i);
  return r;
}

const int kSymbols = 288;  // literal/length symbols of the fixed codes

// The fixed code of each literal/length symbol, reversed, and its bits.
struct FixedCodes {
  uint16_t code[kSymbols];
  uint8_t bits[kSymbols];
  uint8_t distance[kDistanceCodes];  // the five-bit distance codes, reversed
};

void MakeFixedCodes(FixedCodes& f) {
  for (int s = 0; s < kSymbols; ++s) {
    uint32_t code, bits;
    if (s < 144) {
      code = 0x30 + s;
      bits = 8;
    } else if (s < 256) {
      code = 0x190 + s - 144;
      bits = 9;
    } else if (s < 280) {
      code = s - 256;
      bits = 7;
    } else {
      code = 0xc0 + s - 280;
      bits = 8;
    }
    f.code[s] = uint16_t(Reversed(code, int(bits)));
    f.bits[s] = uint8_t(bits);
  }
  for (int c = 0; c < kDistanceCodes; ++c) f.distance[c] = uint8_t(Reversed(uint32_t(c), 5));
}

void PutSymbol(BitWriter& w, const FixedCodes& f, int symbol) { PutBits(w, f.code[symbol], f.bits[symbol]); }

uint32_t Hash(const unsigned char* p) {
  const uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
  return (v * kHashMultiplier) >> (32 - kHashBits);
}

}  // namespace

unsigned char* DeflateForPng(const unsigned char* data, int size, int* out_size, int) {
  // At most nine bits a byte, and the header, the end and the check.
  const size_t capacity = size_t(size) * 9 / 8 + 64;
  unsigned char* out = static_cast<unsigned char*>(malloc(capacity));
  if (!out) return nullptr;
  std::vector<int> last;
  std::vector<uint8_t> length_code, distance_code;
  try {
    last.assign(size_t(1) << kHashBits, -1);
    length_code.resize(kMaxMatch + 1);
    distance_code.resize(kWindow + 1);
  } catch (...) {
    free(out);
    return nullptr;
  }
  for (int c = 0; c < kLengthCodes; ++c)
    for (int n = kLengthBase[c]; n < (c + 1 < kLengthCodes ? kLengthBase[c + 1] : kMaxMatch + 1); ++n)
      length_code[size_t(n)] = uint8_t(c);
  for (int c = 0; c < kDistanceCodes; ++c)
    for (int d = kDistanceBase[c]; d < (c + 1 < kDistanceCodes ? kDistanceBase[c + 1] : kWindow + 1); ++d)
      distance_code[size_t(d)] = uint8_t(c);

  FixedCodes fixed;
  MakeFixedCodes(fixed);
  BitWriter w{out, 0, 0, 0};
  // 32 KiB window, deflate, no dictionary, the fastest level's flag.
  out[w.at++] = 0x78;
  out[w.at++] = 0x01;
  PutBits(w, 1, 1);  // the last block
  PutBits(w, 1, 2);  // of the fixed codes
  int i = 0;
  while (i < size) {
    int best = 0, distance = 0;
    if (i + kMinMatch <= size) {
      const uint32_t h = Hash(data + i);
      const int candidate = last[h];
      last[h] = i;
      if (candidate >= 0 && i - candidate <= kWindow) {
        const int limit = size - i < kMaxMatch ? size - i : kMaxMatch;
        const unsigned char* a = data + candidate;
        const unsigned char* b = data + i;
        int n = 0;
        // Eight bytes at a time while they agree.
        while (n + 8 <= limit) {
          uint64_t x, y;
          memcpy(&x, a + n, 8);
          memcpy(&y, b + n, 8);
          if (x != y) break;
          n += 8;
        }
        while (n < limit && a[n] == b[n]) ++n;
        if (n >= kMinMatch) {
          best = n;
          distance = i - candidate;
        }
      }
    }
    if (!best) {
      PutSymbol(w, fixed, data[i]);
      ++i;
      continue;
    }
    const int lc = length_code[size_t(best)];
    PutSymbol(w, fixed, kFirstLengthCode + lc);
    if (kLengthExtra[lc]) PutBits(w, uint32_t(best - kLengthBase[lc]), kLengthExtra[lc]);
    const int dc = distance_code[size_t(distance)];
    PutBits(w, fixed.distance[dc], 5);
    if (kDistanceExtra[dc]) PutBits(w, uint32_t(distance - kDistanceBase[dc]), kDistanceExtra[dc]);
    // The positions inside the match become later candidates too.
    const int end = i + best;
    if (best <= kInsertedMatch)
      for (++i; i < end && i + kMinMatch <= size; ++i) last[Hash(data + i)] = i;
    i = end;
  }
  PutSymbol(w, fixed, kEndOfBlock);
  if (w.count) PutBits(w, 0, 8 - w.count);

  uint32_t s1 = 1, s2 = 0;
  for (int at = 0; at < size;) {
    const int run = size - at < kAdlerRun ? size - at : kAdlerRun;
    for (int k = 0; k < run; ++k) {
      s1 += data[at + k];
      s2 += s1;
    }
    s1 %= kAdlerModulus;
    s2 %= kAdlerModulus;
    at += run;
  }
  const uint32_t adler = s2 << 16 | s1;
  for (int shift = 24; shift >= 0; shift -= 8) out[w.at++] = uint8_t(adler >> shift);
  *out_size = int(w.at);
  return out;
}

}  // namespace zamo
