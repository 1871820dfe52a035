// The findings about one cue's text, in the order an author would mend
// them: no text, a frame-rate line, what doesn't fit, markup drawn as text,
// and bytes that show otherwise than meant.
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "check_steps.h"
#include "overlay/overlay.h"
#include "timing.h"
#include "tools/common/text/code_pages.h"
#include "tools/common/text/string_format.h"
#include "tools/common/text/transliteration.h"
#include "tools/common/text/utf8.h"

namespace zamo::subcheck {

namespace {

// The style tags of other frame-based formats, "{y:i}" and the like.
const char kStyleTagLetters[] = "ycfspohYCFSPOH";
const size_t kStyleTagMaxBytes = 64;
// The bytes that windows-1252 uses for letters, signs and punctuation and
// ISO 8859-1 leaves to controls.
const unsigned char kWindows1252First = 0x80, kWindows1252Last = 0x9F;

// What windows-1252 means by each of its bytes 0x80 to 0x9F, and the plain
// characters that stand in for it in ISO 8859-1. Null for its undefined bytes.
struct Windows1252Character {
  const char* kind;         // "letter", "sign" or "punctuation"
  const char* replacement;  // ISO 8859-1 characters
};
const Windows1252Character kWindows1252Characters[] = {
    /* 0x80 */ {"sign", "EUR"},       {nullptr, nullptr},     {"punctuation", ","}, {"letter", "f"},
    /* 0x84 */ {"punctuation", "\""}, {"punctuation", "..."}, {"sign", "+"},        {"sign", "++"},
    /* 0x88 */ {"punctuation", "^"},  {"sign", "%o"},         {"letter", "S"},      {"punctuation", "<"},
    /* 0x8C */ {"letter", "OE"},      {nullptr, nullptr},     {"letter", "Z"},      {nullptr, nullptr},
    /* 0x90 */ {nullptr, nullptr},    {"punctuation", "'"},   {"punctuation", "'"}, {"punctuation", "\""},
    /* 0x94 */ {"punctuation", "\""}, {"punctuation", "*"},   {"punctuation", "-"}, {"punctuation", "-"},
    /* 0x98 */ {"punctuation", "~"},  {"sign", "(TM)"},       {"letter", "s"},      {"punctuation", ">"},
    /* 0x9C */ {"letter", "oe"},      {nullptr, nullptr},     {"letter", "z"},      {"letter", "Y"},
};
static_assert(sizeof kWindows1252Characters / sizeof kWindows1252Characters[0] ==
                  kWindows1252Last - kWindows1252First + 1,
              "one entry per byte 0x80 to 0x9F");

// True when the cue has no text; then it gets its one finding.
bool CheckEmpty(const FileReport& report, const CueReport& cue, std::vector<Finding>* findings) {
  const std::string text = cue.text;
  if (text.find_first_not_of(' ') != std::string::npos) return false;
  const uint32_t i = cue.index;
  if (cue.shown) {
    findings->push_back({kFindingEmpty, cue.line, i,
                         StringFormat("cue %u has no text: it draws nothing, yet while it lasts, %s, no other "
                                      "cue can start; delete the line, or give it a text",
                                      i, ShownFrames(cue, report.fps).c_str())});
  } else {
    findings->push_back({kFindingEmpty, cue.line, i,
                         StringFormat("cue %u has no text and draws nothing; delete the line, or give it a text", i)});
  }
  return true;
}

// subconv reads the frame-rate line as the rate the file was timed at and
// drops it, so its command mends a file timed at another rate too.
void CheckFrameRateLine(const SubcheckOptions& options, const FileReport& report, const CueReport& cue,
                        const CodePage* page, std::vector<Finding>* findings) {
  if (cue.start_frame != int32_t(kFirstFrame) || !IsFrameRateText(cue.text)) return;
  findings->push_back({kFindingFrameRateLine, cue.line, cue.index,
                       StringFormat("cue %u is the frame-rate line of another player's format: the overlay draws "
                                    "%s as a subtitle on frame 1; delete the line, or, if the file was timed at "
                                    "that rate and not the movie's, convert it to the movie's ",
                                    cue.index, Quote(cue.text, page).c_str()) +
                           SubconvRemedy(options, report.path, true)});
}

// What follows the wrapped lines in the text, leading spaces skipped: each
// line is the text from where the previous one stopped, after its spaces.
std::string DroppedText(const std::string& text, const std::vector<std::string>& lines) {
  size_t p = 0;
  for (const std::string& line : lines) {
    while (p < text.size() && text[p] == ' ') ++p;
    p += line.size();
  }
  while (p < text.size() && text[p] == ' ') ++p;
  return p < text.size() ? text.substr(p) : std::string();
}

// Text beyond three lines, and lines wider than the display as the drawing
// measures them.
void CheckFit(const FileReport& report, const LineMeasure& measure, const CueReport& cue, const CodePage* page,
              std::vector<Finding>* findings) {
  if (report.chars_per_line == 0) return;
  const uint32_t i = cue.index;
  std::vector<std::string> lines = WrappedLines(report, cue);
  std::string dropped = DroppedText(cue.text, lines);
  if (!dropped.empty()) {
    findings->push_back({kFindingTextDropped, cue.line, i,
                         StringFormat("cue %u needs more than three lines: %s is not shown; shorten the text, or "
                                      "split it into two cues",
                                      i, Quote(dropped, page).c_str())});
  }
  for (size_t l = 0; l < lines.size(); ++l) {
    if (int64_t(lines[l].size()) * measure.widest_glyph <= int64_t(report.display_width)) continue;
    int32_t width = overlay::MeasureLine(measure.s, lines[l].c_str());
    if (width <= int32_t(report.display_width)) continue;
    findings->push_back({kFindingLineTooWide, cue.line, i,
                         StringFormat("cue %u: its wrapped line %u, %s, is %d pixels wide, wider than the "
                                      "display's %u, so its ends are cut off; use fewer or narrower characters",
                                      i, unsigned(l + 1), Quote(lines[l], page).c_str(), width, report.display_width)});
  }
}

// The first "{y:i}"-style tag in the text, or empty.
std::string FirstStyleTag(const std::string& text) {
  for (size_t i = 0; i + 3 < text.size(); ++i) {
    if (text[i] != '{' || !strchr(kStyleTagLetters, text[i + 1]) || text[i + 2] != ':') continue;
    size_t close = text.find('}', i + 3);
    if (close != std::string::npos && close - i < kStyleTagMaxBytes) return text.substr(i, close - i + 1);
  }
  return std::string();
}

// Markup of other formats, which the overlay draws as characters.
void CheckMarkup(const CueReport& cue, const CodePage* page, std::vector<Finding>* findings) {
  const std::string text = cue.text;
  const uint32_t i = cue.index;
  if (text.find('|') != std::string::npos) {
    findings->push_back({kFindingBarLineBreak, cue.line, i,
                         StringFormat("cue %u: \"|\" is drawn as a character, not as a line break; the overlay "
                                      "breaks lines by itself: put a space in its place",
                                      i)});
  }
  std::string tag = FirstStyleTag(text);
  if (!tag.empty()) {
    findings->push_back({kFindingStyleTag, cue.line, i,
                         StringFormat("cue %u: the tag %s is drawn as text; the overlay has no styles: remove it", i,
                                      Quote(tag, page).c_str())});
  }
}

// True when every byte from 0x80 up belongs to a valid UTF-8 sequence and
// there is at least one; `first` gets the first sequence, `decoded` the text.
bool IsUtf8Text(const std::string& text, std::string* first, size_t* sequences, std::u32string* decoded) {
  *sequences = 0;
  for (size_t i = 0; i < text.size();) {
    char32_t character;
    const size_t length = DecodeUtf8At(text, i, &character);
    if (length == 0) return false;
    if (length > 1) {
      if (*sequences == 0) *first = text.substr(i, length);
      ++*sequences;
    }
    *decoded += character;
    i += length;
  }
  return *sequences > 0;
}

std::string HexBytes(const std::string& bytes) {
  std::string hex;
  for (unsigned char b : bytes) hex += StringFormat("%s%02X", hex.empty() ? "" : " ", b);
  return hex;
}

// The remedy for UTF-8 text: subconv alone when the check's code page holds
// all its characters, else the code page that covers them with a font for
// it, or a plain statement that none does.
// The command names no rate: subconv keeps a frame-based file's frames.
std::string Utf8Remedy(const SubcheckOptions& options, const FileReport& report, const std::u32string& decoded) {
  const CodePage* check = options.code_page ? options.code_page : FindCodePage(kDefaultCheckPage);
  bool fits = check != nullptr;
  for (char32_t c : decoded) fits = fits && EncodeInCodePage(*check, c) >= 0;
  if (fits) return "convert it " + SubconvRemedy(options, report.path, false);
  const CodePage* covering = CodePageCovering(decoded);
  if (!covering) {
    return "no code page the overlay can use holds all its characters, so the overlay can't show this text";
  }
  SubcheckOptions in_covering = options;
  in_covering.code_page = covering;
  return StringFormat(
             "its characters are those of %s (%s): make the font with subfont --codepage %s, put it in "
             "place of subfont.ttf, and convert it ",
             covering->name, covering->script, covering->name) +
         SubconvRemedy(in_covering, report.path, false);
}

void CheckUtf8(const SubcheckOptions& options, const FileReport& report, const CueReport& cue, const CodePage* page,
               bool* utf8, std::vector<Finding>* findings) {
  std::string first;
  size_t sequences = 0;
  std::u32string decoded;
  *utf8 = IsUtf8Text(cue.text, &first, &sequences, &decoded);
  if (!*utf8) return;
  std::string more = sequences > 1 ? StringFormat(", and %u more like it", unsigned(sequences - 1)) : "";
  findings->push_back(
      {kFindingUtf8, cue.line, cue.index,
       StringFormat("cue %u is saved as UTF-8: \"%s\" (bytes %s) shows as the %u characters "
                    "%s%s; %s",
                    cue.index, first.c_str(), HexBytes(first).c_str(), unsigned(first.size()),
                    Quote(first, page).c_str(), more.c_str(), Utf8Remedy(options, report, decoded).c_str())});
}

// One byte 0x80 to 0x9F as windows-1252 means it: "0x9C œ (a letter: oe)".
std::string Windows1252Meaning(unsigned char b) {
  const CodePage* windows = FindCodePage("windows-1252");
  const Windows1252Character& meant = kWindows1252Characters[b - kWindows1252First];
  if (!windows || !meant.kind) return StringFormat("0x%02X (no character)", b);
  std::string character = DecodeText(std::string(1, static_cast<char>(b)), windows, true);
  return StringFormat("0x%02X %s (%s, write %s)", b, character.c_str(), meant.kind, meant.replacement);
}

// The character that `byte` stands for in `page`; null: ISO 8859-1, where
// each byte is the character of its code.
char32_t CharacterOfByte(const CodePage* page, unsigned char byte) { return page ? page->to_unicode[byte] : byte; }

// The glyph that a font made for `font_page` (null: an ordinary font) has
// for `character`: that of the byte that stands for it there, 0 when none.
FT_UInt GlyphOfCharacter(FT_Face face, const CodePage* font_page, char32_t character) {
  if (!font_page) return FT_Get_Char_Index(face, character);
  const int byte = EncodeInCodePage(*font_page, character);
  return byte > 0 ? FT_Get_Char_Index(face, static_cast<FT_ULong>(byte)) : 0;
}

// A list of the characters in a finding names this many, then how many more.
const size_t kOtherCharactersShown = 3;

// Bytes that the font draws as other characters than the text means: a
// font made for another page than the text's, or an ordinary font for text
// that isn't ISO 8859-1. Each byte value once; bytes the text's page leaves
// undefined, and those the font has no glyph for, have their own findings.
void CheckOtherCharacters(const FileReport& report, const CueReport& cue, FT_Face face, bool utf8,
                          std::vector<Finding>* findings) {
  if (report.text_page == report.font_page) return;
  std::string pairs;
  size_t count = 0;
  bool seen[256] = {};
  for (const char* p = cue.text; *p; ++p) {
    const unsigned char b = static_cast<unsigned char>(*p);
    if (seen[b] || (utf8 && b >= 0x80)) continue;
    seen[b] = true;
    const char32_t meant = CharacterOfByte(report.text_page, b);
    if (meant == kNoCharacter) continue;
    const FT_UInt drawn = FT_Get_Char_Index(face, b);
    if (drawn == 0 || drawn == GlyphOfCharacter(face, report.font_page, meant)) continue;
    if (count++ >= kOtherCharactersShown) continue;
    const std::string byte(1, static_cast<char>(b));
    pairs +=
        StringFormat("%s%s where %s %s", pairs.empty() ? "" : ", ", DecodeText(byte, report.font_page, true).c_str(),
                     count == 1 ? "the text means" : "it means", DecodeText(byte, report.text_page, true).c_str());
  }
  if (count == 0) return;
  if (count > kOtherCharactersShown)
    pairs += StringFormat(", and %u more like it", unsigned(count - kOtherCharactersShown));
  const char* text_page = report.text_page ? report.text_page->name : kDefaultCheckPage;
  const std::string font =
      report.font_page ? StringFormat("the font, made by subfont for %s,", report.font_page->name) : "the font";
  findings->push_back({kFindingOtherCharacter, cue.line, cue.index,
                       StringFormat("cue %u: %s draws %s; make the font with subfont --codepage %s and put it in "
                                    "place of subfont.ttf",
                                    cue.index, font.c_str(), pairs.c_str(), text_page)});
}

// Bytes that show otherwise than meant, each byte value once. Those of
// UTF-8 sequences are reported once, as UTF-8.
void CheckBytes(const SubcheckOptions& options, const FileReport& report, const CueReport& cue,
                const overlay::OverlayState& s, const CodePage* page, bool utf8, std::vector<Finding>* findings) {
  const uint32_t i = cue.index;
  std::string windows1252, undefined, missing;
  size_t missing_count = 0;
  bool seen[256] = {};
  for (const char* p = cue.text; *p; ++p) {
    const unsigned char b = static_cast<unsigned char>(*p);
    if (seen[b] || (utf8 && b >= 0x80)) continue;
    seen[b] = true;
    if (page && page->to_unicode[b] == kNoCharacter) {
      undefined += StringFormat("%s0x%02X", undefined.empty() ? "" : ", ", b);
    } else if (FT_Get_Char_Index(overlay::OverlayFontFace(s), b) != 0) {
      continue;
    } else if (!page && b >= kWindows1252First && b <= kWindows1252Last) {
      // Text saved in another page has its file-wide finding instead.
      if (report.saved_page) continue;
      windows1252 += (windows1252.empty() ? "" : ", ") + Windows1252Meaning(b);
    } else {
      ++missing_count;
      missing += StringFormat("%s%s (byte 0x%02X)", missing.empty() ? "" : ", ",
                              Quote(std::string(1, static_cast<char>(b)), page).c_str(), b);
    }
  }
  if (!windows1252.empty()) {
    findings->push_back({kFindingWindows1252Byte, cue.line, i,
                         StringFormat("cue %u holds the windows-1252 characters %s, which ISO 8859-1 doesn't "
                                      "have: the font draws its missing-glyph box for each; write the plain "
                                      "characters instead, make a font that shows them with subfont --codepage "
                                      "windows-1252 and check with subcheck --codepage windows-1252, or let "
                                      "subconv write them for you: convert it ",
                                      i, windows1252.c_str()) +
                             SubconvRemedy(options, report.path, false, "windows-1252")});
  }
  if (!undefined.empty()) {
    findings->push_back({kFindingUndefinedByte, cue.line, i,
                         StringFormat("cue %u holds %s, which %s doesn't define: the font draws its missing-glyph "
                                      "box for each; remove or replace them",
                                      i, undefined.c_str(), PageName(page))});
  }
  if (!missing.empty()) {
    findings->push_back({kFindingMissingGlyph, cue.line, i,
                         StringFormat("cue %u: the font has no glyph for %s, and draws its missing-glyph box in "
                                      "%s place; use other characters, or a font that has them",
                                      i, missing.c_str(), missing_count == 1 ? "its" : "their")});
  }
}

}  // namespace

LineMeasure MakeLineMeasure(const overlay::OverlayState& s) {
  LineMeasure measure = {s, 0, {}};
  for (int code = 1; code < 256; ++code) {
    const char character[2] = {static_cast<char>(code), '\0'};
    measure.advance[code] = overlay::MeasureLine(s, character);
    measure.widest_glyph = std::max(measure.widest_glyph, measure.advance[code]);
  }
  return measure;
}

void CheckCueText(const SubcheckOptions& options, const FileReport& report, const LineMeasure& measure,
                  const CueReport& cue, std::vector<Finding>* findings) {
  const overlay::OverlayState& s = measure.s;
  const CodePage* page = options.code_page;
  if (CheckEmpty(report, cue, findings)) return;
  CheckFrameRateLine(options, report, cue, page, findings);
  CheckFit(report, measure, cue, page, findings);
  // A buffer the overlay takes for another width has its own finding.
  if (!options.width || (report.width == options.width && report.bits_per_pixel == options.bits))
    CheckCutOff(report, measure, cue, page, findings);
  CheckMarkup(cue, page, findings);
  bool utf8 = false;
  CheckUtf8(options, report, cue, page, &utf8, findings);
  CheckBytes(options, report, cue, s, page, utf8, findings);
  CheckOtherCharacters(report, cue, overlay::OverlayFontFace(s), utf8, findings);
}

}  // namespace zamo::subcheck
