// Stage 2, encode: a cue's text, UTF-8 without markup, composed (a letter
// and its combining accents as one character where one stands for them), in
// the output code page: a readable form where the page lacks a character,
// "?" where there is none; each replacement reported.
#include <string.h>

#include "subconv_internal.h"
#include "tools/common/text/composition.h"
#include "tools/common/text/string_format.h"
#include "tools/common/text/text_decode.h"
#include "tools/common/text/transliteration.h"
#include "tools/common/text/utf8.h"

namespace zamo::subconv {
namespace {

const char32_t kFirstNonAscii = 0x80;
const char32_t kCharacterCount = 0x110000;
const char32_t kQuestionMarkCharacter = U'?';
const char kDelete = 0x7F;

// The scripts beside Latin that an output page can hold, by their blocks.
struct ScriptBlock {
  char32_t first, last;
  const char* script;  // as a page's script names it
};
const ScriptBlock kScriptBlocks[] = {
    {0x0370, 0x03FF, "Greek"},     // Greek and Coptic
    {0x1F00, 0x1FFF, "Greek"},     // Greek Extended
    {0x0400, 0x052F, "Cyrillic"},  // Cyrillic and its Supplement
};

// Whether `c` is a letter of a script that `page` is not written in: written
// in Latin letters it is read by a sound, not as itself. Typographic marks
// (dashes, quotes) and Latin letters without their accents are not.
bool OfAnotherScript(char32_t c, const CodePage& page) {
  for (const ScriptBlock& block : kScriptBlocks) {
    if (c >= block.first && c <= block.last) return strstr(page.script, block.script) == nullptr;
  }
  return false;
}

// The characters of `utf8`, what the input's page left undefined as
// kUndecodable; control characters, which no font draws, become "?" here.
std::u32string Characters(std::string_view utf8, const InputText& decoded, const CodePage& output_page, uint32_t line,
                          Report& report) {
  std::u32string text;
  const std::string bytes(utf8);
  for (size_t at = 0; at < bytes.size();) {
    char32_t c;
    const size_t length = DecodeUtf8At(bytes, at, &c);
    at += length ? length : 1;
    if (length == 0 || (c == kReplacementCharacter && ReadInPage(decoded, line))) c = kUndecodable;
    if (c != kUndecodable && IsControlCharacter(c)) {
      Change(report, kCharacterReplaced, line, "control character U+%04X is not for %s; written as ?",
             static_cast<unsigned>(c), output_page.name);
      c = kQuestionMarkCharacter;
    }
    text += c;
  }
  return text;
}

// A character as a change names it: "U+0105 (ą)", the character beside its
// code for a reader who knows the letter and not the number; a combining
// mark, which shows only on a letter, by its code alone.
std::string Named(char32_t c) {
  std::string name = StringFormat("U+%04X", static_cast<unsigned>(c));
  if (CombiningClass(c) != 0) return name;
  name += " (";
  AppendUtf8(name, c);
  return name + ")";
}

}  // namespace

void Encode(std::string_view utf8, const InputText& decoded, const CodePage& output_page, uint32_t line,
            CharactersSeen& seen, Report& report, std::string& out) {
  // Most lines are printable ASCII, which every page writes as itself.
  bool plain = true;
  for (char c : utf8)
    plain &= c >= ' ' && c < kDelete && output_page.to_unicode[static_cast<uint8_t>(c)] == char32_t(c);
  if (plain) {
    out += utf8;
    return;
  }
  std::u32string text = Characters(utf8, decoded, output_page, line, report);
  ComposeCanonical(text);
  for (char32_t c : text) {
    if (c < kFirstNonAscii || c >= kCharacterCount || seen.flags[c]) continue;
    seen.flags[c] = true;
    seen.beyond_ascii += c;
  }
  std::vector<Replacement> replacements;
  EncodeForCodePage(text, output_page, out, replacements);
  for (const Replacement& r : replacements) {
    seen.replaced |= r.character != kUndecodable;
    if (r.kind == kTransliterated && OfAnotherScript(r.character, output_page)) {
      seen.other_script = true;
      Change(report, kLetterTransliterated, line, "%s is not in %s; written as %s", Named(r.character).c_str(),
             output_page.name, r.bytes.c_str());
    } else if (r.kind == kTransliterated) {
      Change(report, kCharacterTransliterated, line, "%s is not in %s; written as %s", Named(r.character).c_str(),
             output_page.name, r.bytes.c_str());
    } else if (r.character == kUndecodable) {
      Change(report, kCharacterReplaced, line, "a byte that %s leaves undefined written as ?",
             ReadInPage(decoded, line) ? decoded.page->name : "its encoding");
    } else {
      Change(report, kCharacterReplaced, line, "%s is not in %s; written as ?", Named(r.character).c_str(),
             output_page.name);
    }
  }
}

void SuggestCodePage(const CharactersSeen& seen, const CodePage& output_page, Report& report, LostCharacters* lost) {
  if (!seen.replaced) return;
  const CodePage* page = CodePageCovering(seen.beyond_ascii);
  if (page == &output_page) return;
  if (lost) {
    const uint64_t written_otherwise = report.counts[kCharacterTransliterated] + report.counts[kLetterTransliterated] +
                                       report.counts[kCharacterReplaced];
    *lost = {true, written_otherwise, page};
  }
  if (!page) {
    Headline(report, std::string(output_page.name) +
                         " lacks characters of the text, and no code page subconv writes holds them all");
    return;
  }
  const std::string keeps = std::string("--codepage ") + page->name + " keeps %s (with a font made by subfont " +
                            "--codepage " + page->name + ")";
  if (seen.other_script || strcmp(page->script, output_page.script) != 0) {
    Headline(report, std::string("the text is ") + page->script + ", which " + output_page.name +
                         " lacks: " + StringFormat(keeps.c_str(), "it"));
  } else {
    Headline(report,
             std::string(output_page.name) + " lacks characters of the text: " + StringFormat(keeps.c_str(), "them"));
  }
}

}  // namespace zamo::subconv
