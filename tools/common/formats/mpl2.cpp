// MPL2: one cue per line, "[start][end]text", the times in tenths of a
// second; "|" breaks the text's lines.
#include "format_lines.h"
#include "subtitle_formats.h"

namespace zamo {

namespace {

const int64_t kMillisecondsPerTenth = 100;
const size_t kMaxDigits = 10;

// "[start][end]" at the line's start; `text_at` is where the text begins.
bool ReadTimes(std::string_view line, int64_t& start, int64_t& end, size_t& text_at) {
  size_t at = 0;
  if (!Expect(line, at, '[') || !ReadDigits(line, at, 1, kMaxDigits, start) || !Expect(line, at, ']') ||
      !Expect(line, at, '[') || !ReadDigits(line, at, 1, kMaxDigits, end) || !Expect(line, at, ']'))
    return false;
  text_at = at;
  return true;
}

bool ShowsMpl2(std::string_view line) {
  int64_t start, end;
  size_t text_at;
  return ReadTimes(line, start, end, text_at);
}

size_t RecogniseMpl2(const std::string& text) { return FirstLineWhere(text, ShowsMpl2); }

void ReadMpl2(const std::string& text, const ReadSink& sink) {
  LineCursor lines(text);
  std::string_view line;
  SourceCue cue{0, 0, 0, {}};
  while (lines.Next(line)) {
    if (IsBlankLine(line)) continue;
    size_t text_at;
    if (!ReadTimes(line, cue.start, cue.end, text_at)) {
      sink.note(lines.number, kNoteLinePassedOver, "not a cue line; passed over");
      continue;
    }
    cue.start *= kMillisecondsPerTenth;
    cue.end *= kMillisecondsPerTenth;
    cue.line = lines.number;
    cue.text.assign(1, {lines.number, line.substr(text_at)});
    sink.cue(cue);
  }
}

}  // namespace

extern const SubtitleFormat kMpl2Format = {"MPL2", false, "|", false, false, RecogniseMpl2, ReadMpl2};

}  // namespace zamo
