// Stage 2, markup: the tags of every format taken out of a cue's text, and
// WebVTT's character references read.
//
// Every scan goes through a line once. A tag's end ("}" or ">") is found by a
// search that only moves forward, so a line of many tag starts without an
// end costs one search, not one per start; what a tag start checks before
// its end is bounded or stops at the next tag start.
#include <string.h>

#include "subconv_internal.h"
#include "tools/common/formats/format_lines.h"
#include "tools/common/text/ascii_case.h"
#include "tools/common/text/utf8.h"

namespace zamo::subconv {
namespace {

const size_t kMaxTagNameLength = 4;     // "font", "lang", "ruby"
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

enum BraceKind { kOverrideBlock, kControlCode, kComment };

// The length of the brace tag at text[at] == '{', or 0: an ASS override block
// {\...}, or a frame-based control code {y:...} (also c, f, s, p, o, h, in
// either case); with `comments`, also a block without a backslash.
size_t BraceTagLength(std::string_view text, size_t at, bool comments, ForwardFind& close, BraceKind& kind) {
  const size_t end = close.From(at + 1);
  if (end == std::string_view::npos) return 0;
  const size_t p = SkipBlanks(text, at + 1);
  kind = kOverrideBlock;
  if (p < end && text[p] == '\\') return end - at + 1;
  if (comments) {
    kind = memchr(text.data() + p, '\\', end - p) ? kOverrideBlock : kComment;
    return end - at + 1;
  }
  kind = kControlCode;
  const char letter = p + 1 < end ? AsciiLower(text[p]) : 0;
  return letter && strchr("ycfspoh", letter) && text[p + 1] == ':' ? end - at + 1 : 0;
}

// What an override block says of drawing: its last \pN (N a scale, not
// \pos or \pbo) starts a drawing when N is not 0 and ends one when it is;
// without one the drawing goes on as it was.
bool DrawsAfter(std::string_view block, bool drawing) {
  for (size_t at = block.find("\\p"); at != std::string_view::npos; at = block.find("\\p", at + 2)) {
    size_t p = at + 2;
    if (p >= block.size() || !IsDigit(block[p])) continue;
    bool nonzero = false;
    for (; p < block.size() && IsDigit(block[p]); ++p) nonzero |= block[p] != '0';
    drawing = nonzero;
  }
  return drawing;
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
  const bool hex = name.size() > 1 && AsciiLower(name[1]) == 'x';
  const std::string_view digits = name.substr(hex ? 2 : 1);
  uint32_t value = 0;
  for (char d : digits) {
    const char lower = AsciiLower(d);
    const int digit = IsDigit(d) ? d - '0' : hex && lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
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

// The words of an ASS drawing, reported once they end; a run of blanks alone
// between two blocks is no drawing to speak of.
void DrawingRemoved(std::string_view line, size_t begin, size_t end, uint32_t number, Report& report) {
  const std::string_view words = TrimBlanks(line.substr(begin, end - begin));
  if (!words.empty())
    Change(report, kDrawingRemoved, number, "drawing %.*s removed", static_cast<int>(words.size()), words.data());
}

// One line of text, without the format's breaks. In a drawing ({\p1} up to
// {\p0}) everything but the override blocks is the drawing's commands, which
// go with them.
void RemoveTags(std::string_view line, const SubtitleFormat& format, uint32_t number, Report& report,
                bool& break_spaced, bool& drawing, size_t limit, std::string& out) {
  const bool references = format.character_references;
  ForwardFind angle{line, '>'}, brace{line, '}'};
  size_t at = SkipBlanks(line, 0);
  if (!drawing && at < line.size() && line[at] == '/') {
    Change(report, kTagRemoved, number, "tag / removed");
    ++at;
  }
  size_t drawing_at = at;  // where the drawing's words being passed began
  while (at < line.size()) {
    const char c = line[at];
    BraceKind kind = kOverrideBlock;
    const size_t brace_length = c == '{' ? BraceTagLength(line, at, format.brace_comments, brace, kind) : 0;
    if (brace_length) {
      if (drawing) DrawingRemoved(line, drawing_at, at, number, report);
      Change(report, kTagRemoved, number, "%s %.*s removed", kind == kComment ? "comment" : "tag",
             static_cast<int>(brace_length), line.data() + at);
      if (kind == kOverrideBlock) drawing = DrawsAfter(line.substr(at, brace_length), drawing);
      at += brace_length;
      drawing_at = at;
      continue;
    }
    if (drawing) {
      ++at;
      continue;
    }
    const size_t length = c == '<' ? HtmlTagLength(line, at, angle) : 0;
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
      // \h is a hard space, no line break.
      break_spaced |= line[at + 1] != 'h';
      Put(' ', limit, out);
      at += 2;
    } else {
      Put(c, limit, out);
      ++at;
    }
  }
  if (drawing) DrawingRemoved(line, drawing_at, at, number, report);
}

}  // namespace

void RemoveMarkup(std::string_view line, const SubtitleFormat& format, uint32_t number, size_t limit, bool& drawing,
                  bool& broken, Report& report, std::string& out) {
  const char* line_break = format.line_break;
  if (!line_break) {
    RemoveTags(line, format, number, report, broken, drawing, limit, out);
    return;
  }
  const size_t break_length = strlen(line_break);
  for (size_t begin = 0;;) {
    size_t end = line.find(line_break, begin);
    if (end == std::string_view::npos) end = line.size();
    if (begin) Put(' ', limit, out);
    RemoveTags(line.substr(begin, end - begin), format, number, report, broken, drawing, limit, out);
    if (end == line.size()) break;
    broken = true;
    begin = end + break_length;
  }
}

}  // namespace zamo::subconv
