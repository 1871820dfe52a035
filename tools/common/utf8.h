// UTF-8 as the authoring tools read and write it: shortest forms only, no
// surrogates, nothing above U+10FFFF.
#pragma once

#include <stddef.h>

#include <string>

// The character that the valid UTF-8 sequence at bytes[at] stands for, in
// `character`, and the sequence's length in bytes (1 for a byte below 0x80);
// 0 when no valid sequence starts there. `at` must be below bytes.size().
size_t DecodeUtf8At(const std::string& bytes, size_t at, char32_t* character);

// Appends the UTF-8 form of `c`. A surrogate or a value above U+10FFFF,
// which no UTF-8 holds, is written as U+FFFD, the replacement character.
void AppendUtf8(std::string& out, char32_t c);
