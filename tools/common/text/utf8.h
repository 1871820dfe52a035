// UTF-8 as the authoring tools read and write it: shortest forms only, no
// surrogates, nothing above U+10FFFF.
#pragma once

#include <stddef.h>

#include <string>

namespace zamo {

// Stands for a character that can't be read or written: U+FFFD, the
// replacement character.
const char32_t kReplacementCharacter = 0xFFFD;

// The byte-order mark U+FEFF, and its form in UTF-8, with which some
// editors begin a file.
const char32_t kByteOrderMark = 0xFEFF;
const char kUtf8ByteOrderMark[] = "\xEF\xBB\xBF";
const size_t kUtf8ByteOrderMarkBytes = 3;

// Stands in decoded text for a byte or sequence that decodes to no
// character: a byte that its code page leaves undefined, a lone UTF-16
// surrogate. No character has this value.
const char32_t kUndecodable = 0xFFFFFFFF;

// The character that the valid UTF-8 sequence at bytes[at] stands for, in
// `character`, and the sequence's length in bytes (1 for a byte below 0x80);
// 0 when no valid sequence starts there. `at` must be below bytes.size().
size_t DecodeUtf8At(const std::string& bytes, size_t at, char32_t* character);

// Whether all of `bytes` is valid UTF-8 (ASCII among it); true when empty.
bool IsValidUtf8(const std::string& bytes);

// Appends the UTF-8 form of `c`. A surrogate or a value above U+10FFFF,
// which no UTF-8 holds, is written as kReplacementCharacter.
void AppendUtf8(std::string& out, char32_t c);

}  // namespace zamo
