// The scripts that the overlay can't draw. It draws one byte a glyph, left
// to right, from an 8-bit code page, without joining or placing letters: the
// pages it can show hold Latin, Greek and Cyrillic, and no text in another
// script can be written for it.
#pragma once

#include <string_view>

namespace zamo {

struct UnwritableScript {
  const char* name;    // for messages: "Arabic"
  const char* reason;  // why the overlay can't draw it, for after "which the overlay can't draw: "
};

// The script of most of the letters of `utf8` (decoded text) when it is one
// that no page the tools write holds; null when most letters are Latin,
// Greek or Cyrillic, and when the text has fewer than a few letters of the
// script (a quoted word). Only letters count: digits,
// punctuation, symbols and spaces, which every script's text shares, do not.
// Han ideographs count as Japanese where the text holds kana, as Korean
// where it holds Hangul, and as Chinese otherwise.
const UnwritableScript* DominantUnwritableScript(std::string_view utf8);

// The script of the page that uchardet calls `name` when the tools can't
// read that page and its script is one no page they write holds ("EUC-TW":
// Chinese); null otherwise.
const UnwritableScript* UnwritableScriptOfPage(const char* name);

}  // namespace zamo
