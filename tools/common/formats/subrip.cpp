// SubRip: numbered blocks of a timing line "H:MM:SS,mmm --> H:MM:SS,mmm" and
// text lines, up to a blank line.
#include "format_lines.h"
#include "subtitle_formats.h"
#include "tools/common/text/ascii_case.h"

namespace zamo {

namespace {

const ClockForm kSubripClock = {3, false, ",.", 1, 3};
const char kArrow[] = "-->";
// An index longer than this is read as no number: it can equal no count of cues.
const size_t kMaxIndexDigits = 18;
const size_t kMaxCoordinateDigits = 9;  // pixels

// "start --> end"; `rest_at` is where the line goes on after the end time.
ClockResult ReadTimingLine(std::string_view line, int64_t& start, int64_t& end, size_t& rest_at) {
  rest_at = SkipBlanks(line, 0);
  return ReadClockRange(line, rest_at, kSubripClock, kArrow, start, end);
}

bool IsTimingLine(std::string_view line) {
  int64_t start, end;
  size_t rest_at;
  return ReadTimingLine(line, start, end, rest_at) == kClockRead;
}

bool ShowsSubrip(std::string_view line) {
  int64_t start, end;
  size_t rest_at;
  return ReadTimingLine(line, start, end, rest_at) != kNoClock;
}

// The text after a timing line's times, without the position SubRip may give
// there ("X1:40 X2:600 Y1:20 Y2:50"), which places the cue and says nothing.
std::string_view WordsAfterTimes(std::string_view line, size_t at) {
  for (;;) {
    at = SkipBlanks(line, at);
    size_t p = at;
    int64_t value;
    if (p + 3 > line.size() || (AsciiLower(line[p]) != 'x' && AsciiLower(line[p]) != 'y')) break;
    if ((line[p + 1] != '1' && line[p + 1] != '2') || line[p + 2] != ':') break;
    p += 3;
    if (p < line.size() && line[p] == '-') ++p;
    if (!ReadDigits(line, p, 1, kMaxCoordinateDigits, value) || (p < line.size() && !IsBlankChar(line[p]))) break;
    at = p;
  }
  return TrimBlanks(line.substr(at));
}

// A line of digits alone (blanks around them allowed), and their value;
// `read` is false when there are too many digits for one.
bool IsNumberLine(std::string_view line, int64_t& value, bool& read) {
  line = TrimBlanks(line);
  if (line.empty()) return false;
  for (char c : line) {
    if (c < '0' || c > '9') return false;
  }
  size_t at = 0;
  read = line.size() <= kMaxIndexDigits && ReadDigits(line, at, 1, kMaxIndexDigits, value);
  return true;
}

size_t RecogniseSubrip(const std::string& text) { return FirstLineWhere(text, ShowsSubrip); }

struct SubripReading {
  const ReadSink& sink;
  SourceCue cue;
  bool in_cue;
  uint64_t cues;          // begun so far, the one being read among them
  int64_t cue_index;      // the current cue's index line, or -1
  int64_t pending_index;  // an index line read for the cue whose timing line follows, or -1
};

void EndCue(SubripReading& r) {
  if (r.in_cue) r.sink.cue(r.cue);
  r.in_cue = false;
}

// A number line within a cue, with a timing line right after it: either the
// cue's last text line, or the next cue's index written without the blank
// line that ends a cue. It is the index only when it is the one the next cue
// would have, counting on from this cue's index (or from the count of cues
// when this one had none); any other number stays text, so that no words are
// lost. Either way the report says which reading was taken.
void ReadNumberInCue(SubripReading& r, std::string_view line, uint32_t number, int64_t value, bool read) {
  const int64_t next_index = (r.cue_index >= 0 ? r.cue_index : static_cast<int64_t>(r.cues)) + 1;
  const std::string digits(TrimBlanks(line));
  if (read && value == next_index) {
    EndCue(r);
    r.pending_index = value;
    r.sink.note(number, kNoteReadOneWay,
                digits + " follows the cue's text without a blank line: read as the next cue's index");
    return;
  }
  r.cue.text.push_back({number, line});
  r.sink.note(number, kNoteReadOneWay,
              digits +
                  " follows the cue's text without a blank line: kept as its last line, as the next cue's "
                  "index would be " +
                  std::to_string(next_index));
}

// One line, with what the next one is: a number line is an index only when
// a timing line follows it.
void ReadLine(SubripReading& r, std::string_view line, uint32_t number, bool timing_line_next) {
  if (IsBlankLine(line)) {
    EndCue(r);
    return;
  }
  int64_t start, end, value = 0;
  size_t rest_at;
  bool read = false;
  const ClockResult timing = ReadTimingLine(line, start, end, rest_at);
  if (timing == kClockRead) {
    EndCue(r);
    r.cue.start = start, r.cue.end = end, r.cue.line = number;
    r.cue.text.clear();
    r.in_cue = true;
    ++r.cues;
    r.cue_index = r.pending_index;
    r.pending_index = -1;
    // Words on the timing line are most likely its first text line with the
    // line end missing; players differ (some show them, some drop them), and
    // keeping them loses nothing.
    const std::string_view words = WordsAfterTimes(line, rest_at);
    if (!words.empty()) {
      r.cue.text.push_back({number, words});
      r.sink.note(number, kNoteReadOneWay, "words after the times kept as the cue's first line");
    }
  } else if (timing_line_next && IsNumberLine(line, value, read)) {
    if (r.in_cue) {
      ReadNumberInCue(r, line, number, value, read);
    } else {
      r.pending_index = read ? value : -1;
    }
  } else if (timing == kClockOutOfRange) {
    EndCue(r);
    r.sink.note(number, kNoteLinePassedOver, "minutes or seconds above 59: not a timing line; passed over");
  } else if (r.in_cue) {
    r.cue.text.push_back({number, line});
  } else {
    r.sink.note(number, kNoteLinePassedOver, "not part of a cue; passed over");
  }
}

void ReadSubrip(const std::string& text, const ReadSink& sink) {
  SubripReading r{sink, {0, 0, 0, {}}, false, 0, -1, -1};
  LineCursor lines(text);
  std::string_view line, next;
  bool have_next = lines.Next(next);
  while (have_next) {
    line = next;
    const uint32_t number = lines.number;
    have_next = lines.Next(next);
    ReadLine(r, line, number, have_next && IsTimingLine(next));
  }
  EndCue(r);
}

}  // namespace

extern const SubtitleFormat kSubripFormat = {"SubRip", false, nullptr, false, false, RecogniseSubrip, ReadSubrip};

}  // namespace zamo
