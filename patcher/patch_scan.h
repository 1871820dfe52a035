// The patcher's scan: the words of each mode, and finding, one chunk at a
// time, where the search word ends in the bytes of the target. It knows
// nothing of files.
//
// A match is what a plain forward comparison finds: each byte is compared,
// with the ASCII letters folded to upper case, against the letter of the
// search word after the ones matched so far; on equality one more letter is
// matched, otherwise the count drops to 0 and the byte that broke a partial
// match is not compared again with the first letter ("BBink" holds no match,
// "BBBink" one). The count of letters matched is carried from one chunk into
// the next, so a match may straddle two chunks.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace zamo::patcher {

// Letters of the search and replacement words ("Bink", "Zamo").
constexpr size_t kPatchWordLetters = 4;

// What a mode searches for, writes over it, and names in the success message.
struct PatchWords {
  const char* search;
  const char* replacement;
  const char* outcome;
};

extern const PatchWords kApplyWords;   // "Bink" becomes "Zamo"
extern const PatchWords kRevertWords;  // "Zamo" becomes "Bink"

// Finds the next match in `chunk[from, bytes)`. `*matched` is the number of
// letters (0 to 3) matched by the bytes before `from`; `search_word` has
// kPatchWordLetters characters. Returns the index of the match's last byte and
// sets `*matched` to 0, or returns `bytes` when no match ends in the rest of
// the chunk and sets `*matched` to the letters matched at its end. Calling it
// again from the returned index + 1 finds the next match.
//
// It skips quickly over bytes where no match can start, a machine word at a
// time, and compares byte by byte only around the rare places where the word's
// first two letters stand side by side; the result is that of the plain
// comparison.
size_t FindMatchEnd(const unsigned char* chunk, size_t bytes, size_t from, const char* search_word, uint32_t* matched);

}  // namespace zamo::patcher
