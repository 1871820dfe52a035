// SubRip: numbered blocks of a timing line "H:MM:SS,mmm --> H:MM:SS,mmm" and
// text lines, up to a blank line.
#include "format_lines.h"
#include "subtitle_formats.h"

namespace {

const ClockForm kSubripClock = {3, false, ",.", 1, 3};
const char kArrow[] = "-->";

// "start --> end", anything after the end time ignored.
ClockResult ReadTimingLine(std::string_view line, int64_t& start, int64_t& end) {
  size_t at = SkipBlanks(line, 0);
  return ReadClockRange(line, at, kSubripClock, kArrow, start, end);
}

bool IsTimingLine(std::string_view line) {
  int64_t start, end;
  return ReadTimingLine(line, start, end) == kClockRead;
}

bool ShowsSubrip(std::string_view line) {
  int64_t start, end;
  return ReadTimingLine(line, start, end) != kNoClock;
}

bool IsAllDigits(std::string_view line) {
  line = TrimBlanks(line);
  if (line.empty()) return false;
  for (char c : line) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

size_t RecogniseSubrip(const std::string& text) { return FirstLineWhere(text, ShowsSubrip); }

struct SubripReading {
  const ReadSink& sink;
  SourceCue cue;
  bool in_cue;
};

void EndCue(SubripReading& r) {
  if (r.in_cue) r.sink.cue(r.cue);
  r.in_cue = false;
}

// One line, with what the next one is: a number line is the cue's index
// only when a timing line follows it.
void ReadLine(SubripReading& r, std::string_view line, uint32_t number, bool timing_line_next) {
  if (IsBlankLine(line)) {
    EndCue(r);
    return;
  }
  int64_t start, end;
  const ClockResult timing = ReadTimingLine(line, start, end);
  if (timing == kClockRead) {
    EndCue(r);
    r.cue.start = start, r.cue.end = end, r.cue.line = number;
    r.cue.text.clear();
    r.in_cue = true;
  } else if (IsAllDigits(line) && timing_line_next) {
    // A cue without its blank line after it: the index line before the next
    // timing line begins the next cue.
    EndCue(r);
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
  SubripReading r{sink, {0, 0, 0, {}}, false};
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

extern const SubtitleFormat kSubripFormat = {"SubRip", false, nullptr, false, RecogniseSubrip, ReadSubrip};
