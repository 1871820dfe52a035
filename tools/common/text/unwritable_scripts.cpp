// The script of a text's letters, by the Unicode blocks they are in.
#include "unwritable_scripts.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>

#include "utf8.h"

namespace zamo {

namespace {

enum Script { kWritable, kArabic, kHebrew, kThai, kChinese, kJapanese, kKorean, kHan, kScriptCount };

const UnwritableScript kScripts[kScriptCount] = {
    {nullptr, nullptr},
    {"Arabic",
     "it draws one byte a glyph, left to right, without joining letters; no code page it can show holds Arabic"},
    {"Hebrew", "it draws left to right, one byte a glyph; no code page it can show holds Hebrew"},
    {"Thai",
     "it draws one byte a glyph, one beside the other, without placing vowel and tone marks over their "
     "letters; no code page it can show holds Thai"},
    {"Chinese",
     "it draws one byte a glyph, 256 glyphs at most, and Chinese needs thousands; no code page it can "
     "show holds Chinese"},
    {"Japanese",
     "it draws one byte a glyph, 256 glyphs at most, and Japanese needs thousands; no code page it can "
     "show holds Japanese"},
    {"Korean",
     "it draws one byte a glyph, 256 glyphs at most, and Korean needs thousands; no code page it can "
     "show holds Korean"},
    {nullptr, nullptr},
};

// Fewer letters of a script than this are a word quoted in other text, or a
// test line, not text in that script: they are written as "?" and reported
// as any other character a page lacks.
const uint64_t kFewestScriptLetters = 8;

struct ScriptRange {
  char32_t first, last;
  Script script;
};

// The letters of each script, by block; marks count with their letters.
// Sorted. Characters outside these ranges are not letters of a script
// counted here.
const ScriptRange kRanges[] =
    {
        {U'A', U'Z', kWritable},     {U'a', U'z', kWritable},
        {0x00C0, 0x024F, kWritable},  // Latin-1 letters, Latin Extended-A and -B
        {0x0370, 0x03FF, kWritable},  // Greek
        {0x0400, 0x052F, kWritable},  // Cyrillic and its supplement
        {0x0591, 0x05F4, kHebrew},   {0x0600, 0x06FF, kArabic},
        {0x0750, 0x077F, kArabic},   {0x08A0, 0x08FF, kArabic},
        {0x0E01, 0x0E5B, kThai},     {0x1100, 0x11FF, kKorean},
        {0x1E00, 0x1FFF, kWritable},  // Latin Extended Additional, Greek Extended
        {0x3041, 0x309F, kJapanese},  // Hiragana
        {0x30A1, 0x30FA, kJapanese},  // Katakana
        {0x3105, 0x312F, kChinese},   // Bopomofo
        {0x3131, 0x318E, kKorean},   {0x31F0, 0x31FF, kJapanese},
        {0x3400, 0x4DBF, kHan},      {0x4E00, 0x9FFF, kHan},
        {0xAC00, 0xD7A3, kKorean},   {0xF900, 0xFAFF, kHan},
        {0xFB1D, 0xFB4F, kHebrew},   {0xFB50, 0xFDFF, kArabic},
        {0xFE70, 0xFEFC, kArabic},   {0xFF21, 0xFF3A, kWritable},
        {0xFF41, 0xFF5A, kWritable},  // fullwidth Latin
        {0xFF66, 0xFF9D, kJapanese},  // halfwidth katakana
        {0xFFA0, 0xFFDC, kKorean},    // halfwidth Hangul
        {0x20000, 0x3134F, kHan},
};

// The pages that uchardet names and the tools don't read, of those scripts.
struct PageScript {
  const char* name;  // as uchardet gives it
  Script script;
};
const PageScript kPageScripts[] = {
    {"EUC-TW", kChinese},     {"HZ-GB-2312", kChinese},   {"ISO-2022-CN", kChinese},
    {"ISO-2022-KR", kKorean}, {"ISO-2022-JP", kJapanese},
};

bool ScriptOf(char32_t c, Script* script) {
  size_t low = 0, high = sizeof kRanges / sizeof kRanges[0];
  while (low < high) {
    const size_t middle = (low + high) / 2;
    if (c < kRanges[middle].first) {
      high = middle;
    } else if (c > kRanges[middle].last) {
      low = middle + 1;
    } else {
      *script = kRanges[middle].script;
      return true;
    }
  }
  return false;
}

}  // namespace

const UnwritableScript* DominantUnwritableScript(std::string_view utf8) {
  uint64_t letters[kScriptCount] = {};
  const std::string text(utf8);
  for (size_t at = 0; at < text.size();) {
    char32_t c;
    const size_t length = DecodeUtf8At(text, at, &c);
    at += length ? length : 1;
    Script script;
    if (length && ScriptOf(c, &script)) ++letters[script];
  }
  // Japanese writes Han ideographs among its kana, Korean sometimes among
  // its Hangul; alone they are Chinese.
  const Script han = letters[kJapanese] ? kJapanese : letters[kKorean] ? kKorean : kChinese;
  letters[han] += letters[kHan];
  letters[kHan] = 0;
  Script most = kWritable;
  for (int script = kWritable + 1; script < kHan; ++script) {
    if (letters[script] > letters[most]) most = static_cast<Script>(script);
  }
  return most == kWritable || letters[most] < kFewestScriptLetters ? nullptr : &kScripts[most];
}

const UnwritableScript* UnwritableScriptOfPage(const char* name) {
  for (const PageScript& page : kPageScripts) {
    if (strcmp(name, page.name) == 0) return &kScripts[page.script];
  }
  return nullptr;
}

}  // namespace zamo
