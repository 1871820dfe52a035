// WebVTT: a "WEBVTT" header, then blocks separated by blank lines: NOTE,
// STYLE and REGION blocks, which hold no cue, and cues of an optional
// identifier line, a timing line "[HH:]MM:SS.mmm --> [HH:]MM:SS.mmm" with
// optional cue settings after it, and text lines.
#include <string.h>

#include "format_lines.h"
#include "subtitle_formats.h"

namespace zamo {

namespace {

const ClockForm kWebvttClock = {9, true, ".", 3, 3};
const char kArrow[] = "-->";

// A line that is `word` alone or `word` and blanks and more.
bool IsKeywordLine(std::string_view line, std::string_view word) {
  return line.compare(0, word.size(), word) == 0 && (line.size() == word.size() || IsBlankChar(line[word.size()]));
}

size_t RecogniseWebvtt(const std::string& text) {
  const size_t kWordLength = 6;
  const bool header = text.compare(0, kWordLength, "WEBVTT") == 0 &&
                      (text.size() == kWordLength || strchr(" \t\r\n", text[kWordLength]) != nullptr);
  return header ? 0 : std::string::npos;
}

// The times, then nothing or blanks and the cue settings.
ClockResult ReadTimingLine(std::string_view line, int64_t& start, int64_t& end) {
  size_t at = 0;
  const ClockResult times = ReadClockRange(line, at, kWebvttClock, kArrow, start, end);
  return at < line.size() && !IsBlankChar(line[at]) ? kNoClock : times;
}

// One block: its lines from `first` to the blank line after them.
void ReadBlock(LineCursor& lines, std::string_view line, const ReadSink& sink) {
  SourceCue cue{0, 0, 0, {}};
  bool timed = false;
  uint32_t identifier = 0;  // an untimed first line, which is lost if no timing line follows
  auto passed_over = [&](uint32_t number, const char* why) {
    if (identifier) sink.note(identifier, kNoteLinePassedOver, "not part of a cue; passed over");
    identifier = 0;
    sink.note(number, kNoteLinePassedOver, why);
  };
  const bool no_cue = IsKeywordLine(line, "NOTE") || IsKeywordLine(line, "STYLE") || IsKeywordLine(line, "REGION");
  for (bool first = true; first || (lines.Next(line) && !IsBlankLine(line)); first = false) {
    if (no_cue) continue;
    if (timed) {
      cue.text.push_back({lines.number, line});
      continue;
    }
    int64_t start, end;
    const ClockResult timing = ReadTimingLine(line, start, end);
    if (timing == kClockRead) {
      cue.start = start, cue.end = end, cue.line = lines.number;
      timed = true;
      identifier = 0;
    } else if (timing == kClockOutOfRange) {
      passed_over(lines.number, "minutes or seconds above 59: not a timing line; passed over");
    } else if (first) {
      identifier = lines.number;
    } else {
      passed_over(lines.number, "not part of a cue; passed over");
    }
  }
  if (identifier) sink.note(identifier, kNoteLinePassedOver, "not part of a cue; passed over");
  if (timed) sink.cue(cue);
}

void ReadWebvtt(const std::string& text, const ReadSink& sink) {
  LineCursor lines(text);
  std::string_view line;
  // The header block: "WEBVTT" and whatever follows it up to a blank line,
  // unless a line with an arrow comes first: a cue written without the blank
  // line before it, which begins the first block.
  bool cue_in_header = false;
  while (lines.Next(line) && !IsBlankLine(line)) {
    if (lines.number > 1 && line.find(kArrow) != std::string_view::npos) {
      cue_in_header = true;
      break;
    }
  }
  if (cue_in_header) ReadBlock(lines, line, sink);
  while (lines.Next(line)) {
    if (!IsBlankLine(line)) ReadBlock(lines, line, sink);
  }
}

}  // namespace

extern const SubtitleFormat kWebvttFormat = {"WebVTT", false, nullptr, true, false, RecogniseWebvtt, ReadWebvtt};

}  // namespace zamo
