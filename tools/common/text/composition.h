// Canonical composition of text before it is encoded: "e" followed by a
// combining acute accent (U+0301) is "é", which an 8-bit page holds, where
// the accent alone it does not. From the Unicode character data, committed
// in composition_tables.h (generated/generate_composition.sh).
#pragma once

#include <stdint.h>

#include <string>

namespace zamo {

// The canonical combining class of `c`: 0 for a starter (a letter, and every
// character that is not a combining mark), else the mark's class, by which
// marks that follow one starter are put in order.
uint8_t CombiningClass(char32_t c);

// Makes `text` its canonical composition (normalization form C): each
// character is taken apart into its canonical decomposition; the combining
// marks after each starter are put in the order of their classes (marks of
// one class keep theirs); then each mark is joined to the last starter
// before it where one composed character stands for the two and no
// character between them has class 0 or a class as high as the mark's.
// Hangul syllables and jamo are left as they are: no page of the tools
// holds them. kUndecodable, which is no character, stays as a starter.
void ComposeCanonical(std::u32string& text);

}  // namespace zamo
