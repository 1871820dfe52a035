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

// The lines are looked at with one line of look-ahead, since a number line
// is the cue's index only when a timing line follows it.
void ReadSubrip(const std::string& text, const ReadSink& sink) {
  LineCursor lines(text);
  std::string_view line, next;
  bool have_next = lines.Next(next);
  uint32_t next_number = lines.number;
  SourceCue cue{0, 0, 0, {}};
  bool in_cue = false;
  auto end_cue = [&] {
    if (in_cue) sink.cue(cue);
    in_cue = false;
  };
  while (have_next) {
    line = next;
    const uint32_t number = next_number;
    have_next = lines.Next(next);
    next_number = lines.number;
    if (IsBlankLine(line)) {
      end_cue();
      continue;
    }
    int64_t start, end;
    const ClockResult timing = ReadTimingLine(line, start, end);
    if (timing == kClockRead) {
      end_cue();
      cue.start = start, cue.end = end, cue.line = number;
      cue.text.clear();
      in_cue = true;
      continue;
    }
    // A cue without its blank line after it: the index line before the next
    // timing line begins the next cue.
    if (IsAllDigits(line) && have_next && IsTimingLine(next)) {
      end_cue();
      continue;
    }
    if (timing == kClockOutOfRange) {
      end_cue();
      sink.note(number, kNoteLinePassedOver, "minutes or seconds above 59: not a timing line; passed over");
    } else if (in_cue) {
      cue.text.push_back({number, line});
    } else {
      sink.note(number, kNoteLinePassedOver, "not part of a cue; passed over");
    }
  }
  end_cue();
}

}  // namespace

extern const SubtitleFormat kSubripFormat = {"SubRip", false, nullptr, RecogniseSubrip, ReadSubrip};
