// ASS and SSA (Advanced SubStation Alpha and its older form): sections in
// brackets; the [Events] section's Dialogue lines are the cues, their fields
// named by the section's Format line. The text is the last field and may
// hold commas; the other fields hold none. Blanks before a line's key or
// section header are passed over, as the renderers do: files are found with
// every line indented.
#include "format_lines.h"
#include "subtitle_formats.h"
#include "tools/common/text/ascii_case.h"

namespace zamo {

namespace {

const ClockForm kAssClock = {3, false, ".", 1, 3};

// Both forms write "Marked" or "Layer" first, then Start, End, Style, Name,
// the margins, Effect and Text; a file without a Format line is read so.
const size_t kDefaultFields = 10;
const size_t kDefaultStartField = 1;
const size_t kDefaultEndField = 2;

std::string_view Section(std::string_view line) {
  line = TrimBlanks(line);
  if (line.size() < 2 || line.front() != '[' || line.back() != ']') return std::string_view();
  return line;
}

std::string_view WithoutLeadingBlanks(std::string_view line) {
  size_t at = 0;
  while (at < line.size() && IsBlankChar(line[at])) ++at;
  return line.substr(at);
}

// "Key: value" with `key` in any letter case, blanks before it passed over;
// the value without blanks around it.
bool KeyValue(std::string_view line, std::string_view key, std::string_view& value) {
  line = WithoutLeadingBlanks(line);
  if (!StartsWithNoCase(line, key) || line.size() <= key.size() || line[key.size()] != ':') return false;
  value = TrimBlanks(line.substr(key.size() + 1));
  return true;
}

bool ShowsAss(std::string_view line) {
  std::string_view value;
  const std::string_view section = Section(line);
  return EqualsNoCase(section, "[V4+ Styles]") || EqualsNoCase(section, "[Events]") ||
         (KeyValue(line, "ScriptType", value) && EqualsNoCase(value, "v4.00+"));
}

bool ShowsSsa(std::string_view line) {
  std::string_view value;
  return EqualsNoCase(Section(line), "[V4 Styles]") ||
         (KeyValue(line, "ScriptType", value) && EqualsNoCase(value, "v4.00"));
}

size_t RecogniseAss(const std::string& text) { return FirstLineWhere(text, ShowsAss); }
size_t RecogniseSsa(const std::string& text) { return FirstLineWhere(text, ShowsSsa); }

struct EventFields {
  size_t count = kDefaultFields;
  size_t start = kDefaultStartField;
  size_t end = kDefaultEndField;
};

// A Format line's field names; false when it names no Start, End or Text
// last, and the fields stay as they were.
bool ReadFormat(std::string_view names, EventFields& fields) {
  EventFields read;
  size_t count = 0, begin = 0;
  bool start = false, end = false, text_last = false;
  for (;;) {
    const size_t comma = names.find(',', begin);
    const std::string_view name =
        TrimBlanks(names.substr(begin, comma == std::string_view::npos ? names.npos : comma - begin));
    if (EqualsNoCase(name, "Start")) read.start = count, start = true;
    if (EqualsNoCase(name, "End")) read.end = count, end = true;
    text_last = EqualsNoCase(name, "Text");
    ++count;
    if (comma == std::string_view::npos) break;
    begin = comma + 1;
  }
  if (!start || !end || !text_last) return false;
  read.count = count;
  fields = read;
  return true;
}

// A Dialogue line's value: the fields before the text, then the text.
bool ReadDialogue(std::string_view value, const EventFields& fields, uint32_t number, SourceCue& cue) {
  size_t begin = 0;
  bool start = false, end = false;
  for (size_t field = 0; field + 1 < fields.count; ++field) {
    const size_t comma = value.find(',', begin);
    if (comma == std::string_view::npos) return false;
    const std::string_view text = TrimBlanks(value.substr(begin, comma - begin));
    if (field == fields.start || field == fields.end) {
      size_t at = 0;
      int64_t& time = field == fields.start ? cue.start : cue.end;
      if (ReadClock(text, at, kAssClock, time) != kClockRead || at != text.size()) return false;
      (field == fields.start ? start : end) = true;
    }
    begin = comma + 1;
  }
  cue.line = number;
  cue.text.clear();
  cue.text.push_back({number, value.substr(begin)});
  return start && end;
}

void ReadAss(const std::string& text, const ReadSink& sink) {
  LineCursor lines(text);
  std::string_view line, value;
  bool in_events = false;
  EventFields fields;
  SourceCue cue{0, 0, 0, {}};
  while (lines.Next(line)) {
    const std::string_view section = Section(line);
    if (!section.empty()) {
      in_events = EqualsNoCase(section, "[Events]");
      continue;
    }
    // Script information, styles, fonts and pictures hold no cue.
    if (!in_events || IsBlankLine(line) || WithoutLeadingBlanks(line)[0] == ';') continue;
    if (KeyValue(line, "Format", value)) {
      if (!ReadFormat(value, fields))
        sink.note(lines.number, kNoteLinePassedOver, "a Format line without Start, End and Text last; passed over");
    } else if (KeyValue(line, "Dialogue", value)) {
      if (ReadDialogue(value, fields, lines.number, cue)) {
        sink.cue(cue);
      } else {
        sink.note(lines.number, kNoteLinePassedOver,
                  "no start and end time in the fields of the Format line; passed over");
      }
    } else if (!KeyValue(line, "Comment", value)) {
      sink.note(lines.number, kNoteLinePassedOver, "not part of a cue; passed over");
    }
  }
}

}  // namespace

extern const SubtitleFormat kAssFormat = {"ASS", false, nullptr, false, true, RecogniseAss, ReadAss};
extern const SubtitleFormat kSsaFormat = {"SSA", false, nullptr, false, true, RecogniseSsa, ReadAss};

}  // namespace zamo
