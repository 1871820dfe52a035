// Stage 2, markup: the tags of every format taken out of a cue's text, and
// WebVTT's character references read.
//
// Every scan goes through a line once. A tag's end ("}" or ">") is found by a
// search that only moves forward, so a line of many tag starts without an
// end costs one search, not one per start; what a tag start checks before
// its end is bounded or stops at the next tag start.
#include <string.h>

#include "format_lines.h"
#include "stages.h"
#include "utf8.h"

namespace {

const size_t kMaxTagNameLength = 4;  // "font", "lang", "ruby"
const size_t kMaxReferenceLength = 12;  // "&#x10FFFF;" and a little room
const uint32_t kLastCharacter = 0x10FFFF;
const uint32_t kFirstSurrogate = 0xD800, kLastSurrogate = 0xDFFF;

struct NamedReference {
  const char* name;
  char32_t character;  // 0: a direction mark, which shows nothing
};
const NamedReference kNamedReferences[] = {
    {"amp", U'&'}, {"lt", U'<'}, {"gt", U'>'}, {"quot", U'"'}, {"apos", U'\''}, {"nbsp", 0xA0}, {"lrm", 0}, {"rlm", 0},
};

// The next `c` at or after a position; the positions asked for never go back.
struct ForwardFind {
  std::string_view text;
  char c;
  bool searched = false;
  size_t found = std::string_view::npos;

  size_t From(size_t at) {
    if (!searched || (found != std::string_view::npos && found < at)) {
      found = text.find(c, at);
      searched = true;
    }
    return found;
  }
};

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Tags whose name may be followed by anything up to ">".
bool TakesAnnotation(std::string_view name) {
  for (const char* tag : {"font", "c", "v", "lang"}) {
    if (EqualsNoCase(name, tag)) return true;
  }
  return false;
}

// Tags whose name may be followed only by classes (".x.y") and blanks.
bool IsPlainTag(std::string_view name) {
  for (const char* tag : {"i", "b", "u", "s", "ruby", "rt"}) {
    if (EqualsNoCase(name, tag)) return true;
  }
  return false;
}

// The length of the HTML-like tag at text[at] == '<', or 0: <i>, </i>,
// <b >, <font ...>, <c.x>, <v Name>, <lang en>, <ruby>, <rt>, <00:00:01.000>.
size_t HtmlTagLength(std::string_view text, size_t at, ForwardFind& close) {
  const size_t end = close.From(at + 1);
  if (end == std::string_view::npos) return 0;
  size_t p = SkipBlanks(text, at + 1);
  if (p < end && text[p] == '/') p = SkipBlanks(text, p + 1);
  if (p < end && IsDigit(text[p])) {
    // A time tag has a colon at least: "<5>" is not one.
    bool colon = false;
    for (; p < end && (IsDigit(text[p]) || text[p] == ':' || text[p] == '.'); ++p) colon |= text[p] == ':';
    return colon && SkipBlanks(text, p) == end ? end - at + 1 : 0;
  }
  const size_t name_at = p;
  while (p < end && p - name_at <= kMaxTagNameLength && IsLetter(text[p])) ++p;
  const std::string_view name = text.substr(name_at, p - name_at);
  const char after = text[p];
  if (TakesAnnotation(name)) return after == '>' || after == '.' || IsBlankChar(after) ? end - at + 1 : 0;
  if (!IsPlainTag(name)) return 0;
  while (p < end && text[p] == '.') {
    ++p;
    while (p < end && (text[p] == '-' || text[p] == '_' || IsLetter(text[p]) || IsDigit(text[p]))) ++p;
  }
  return SkipBlanks(text, p) == end ? end - at + 1 : 0;
}

// The length of the brace tag at text[at] == '{', or 0: an ASS override block
// {\...}, or a frame-based control code {y:...} (also c, f, s, p, o, h, in
// either case).
size_t BraceTagLength(std::string_view text, size_t at, ForwardFind& close) {
  const size_t end = close.From(at + 1);
  if (end == std::string_view::npos) return 0;
  const size_t p = SkipBlanks(text, at + 1);
  if (p < end && text[p] == '\\') return end - at + 1;
  const char letter = p + 1 < end ? static_cast<char>(text[p] | 0x20) : 0;
  return letter && strchr("ycfspoh", letter) && text[p + 1] == ':' ? end - at + 1 : 0;
}

// The character that the reference at text[at] == '&' stands for, in `c`
// (0 for a mark that stands for none to show), and the reference's length;
// 0 when none starts there. It looks at most kMaxReferenceLength characters.
size_t ReferenceLength(std::string_view text, size_t at, char32_t& c) {
  const std::string_view rest = text.substr(at, kMaxReferenceLength);
  const size_t end = rest.find(';');
  if (end == std::string_view::npos || end < 2) return 0;
  const std::string_view name = rest.substr(1, end - 1);
  for (const NamedReference& named : kNamedReferences) {
    if (name == named.name) {
      c = named.character;
      return end + 1;
    }
  }
  if (name[0] != '#') return 0;
  const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
  const std::string_view digits = name.substr(hex ? 2 : 1);
  uint32_t value = 0;
  for (char d : digits) {
    const int digit = IsDigit(d) ? d - '0' : hex && (d | 0x20) >= 'a' && (d | 0x20) <= 'f' ? (d | 0x20) - 'a' + 10 : -1;
    if (digit < 0) return 0;
    value = value * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
  }
  if (digits.empty() || value == 0 || value > kLastCharacter || (value >= kFirstSurrogate && value <= kLastSurrogate))
    return 0;
  c = value;
  return end + 1;
}

// Appends `c` unless `out` holds `limit` bytes; blanks become one space
// between words.
void Put(char c, size_t limit, std::string& out) {
  if (IsBlankChar(c)) {
    if (out.empty() || out.back() == ' ') return;
    c = ' ';
  }
  if (out.size() < limit) out += c;
}

// One line of text, without the format's breaks.
void RemoveTags(std::string_view line, bool references, uint32_t number, Report& report, bool& break_spaced,
                size_t limit, std::string& out) {
  ForwardFind angle{line, '>'}, brace{line, '}'};
  size_t at = SkipBlanks(line, 0);
  if (at < line.size() && line[at] == '/') {
    Change(report, kTagRemoved, number, "tag / removed");
    ++at;
  }
  while (at < line.size()) {
    const char c = line[at];
    const size_t length = c == '<' ? HtmlTagLength(line, at, angle) : c == '{' ? BraceTagLength(line, at, brace) : 0;
    char32_t character = 0;
    const size_t reference = references && c == '&' ? ReferenceLength(line, at, character) : 0;
    if (length) {
      Change(report, kTagRemoved, number, "tag %.*s removed", static_cast<int>(length), line.data() + at);
      at += length;
    } else if (reference) {
      Change(report, kReferenceRead, number, "%.*s read as the character it stands for", static_cast<int>(reference),
             line.data() + at);
      std::string utf8;
      if (character) AppendUtf8(utf8, character);
      if (out.size() + utf8.size() <= limit) out += utf8;
      at += reference;
    } else if (c == '\\' && at + 1 < line.size() && line[at + 1] != '\0' && strchr("Nnh", line[at + 1])) {
      if (!break_spaced) Change(report, kLineBreakJoined, number, "\\%c became a space", line[at + 1]);
      break_spaced = true;
      Put(' ', limit, out);
      at += 2;
    } else {
      Put(c, limit, out);
      ++at;
    }
  }
}

}  // namespace

void RemoveMarkup(std::string_view line, const SubtitleFormat& format, uint32_t number, size_t limit, Report& report,
                  std::string& out) {
  bool break_spaced = false;
  const char* line_break = format.line_break;
  const bool references = format.character_references;
  if (!line_break) {
    RemoveTags(line, references, number, report, break_spaced, limit, out);
    return;
  }
  const size_t break_length = strlen(line_break);
  bool broken = false;
  for (size_t begin = 0;;) {
    size_t end = line.find(line_break, begin);
    if (end == std::string_view::npos) end = line.size();
    if (broken) Put(' ', limit, out);
    RemoveTags(line.substr(begin, end - begin), references, number, report, break_spaced, limit, out);
    if (end == line.size()) break;
    if (!broken) Change(report, kLineBreakJoined, number, "%s became a space", line_break);
    broken = true;
    begin = end + break_length;
  }
}
