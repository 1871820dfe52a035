// The frame-based form, the overlay's own: one cue per line,
// "{start}{end}text" in frames; "|" breaks the text's lines. A first cue
// line "{1}{1}25" (any end frame) gives the frame rate the file was made at.
#include "format_lines.h"
#include "frame_rate.h"
#include "subtitle_formats.h"

namespace zamo {

namespace {

const int64_t kMaxFrameDigits = 11;

// "{start}{end}" at `at`, each number with an optional sign and blanks
// around it; `text_at` is where the text begins.
bool ReadFrames(std::string_view line, size_t at, int64_t& start, int64_t& end, size_t& text_at) {
  int64_t* numbers[2] = {&start, &end};
  for (int64_t* number : numbers) {
    if (!Expect(line, at, '{')) return false;
    at = SkipBlanks(line, at);
    bool negative = false;
    if (at < line.size() && (line[at] == '-' || line[at] == '+')) negative = line[at++] == '-';
    if (!ReadDigits(line, at, 1, kMaxFrameDigits, *number)) return false;
    if (negative) *number = -*number;
    at = SkipBlanks(line, at);
    if (!Expect(line, at, '}')) return false;
  }
  text_at = at;
  return true;
}

bool ShowsFrameBased(std::string_view line) {
  int64_t start, end;
  size_t text_at;
  return ReadFrames(line, SkipBlanks(line, 0), start, end, text_at);
}

size_t RecogniseFrameBased(const std::string& text) { return FirstLineWhere(text, ShowsFrameBased); }

void ReadFrameBased(const std::string& text, const ReadSink& sink) {
  LineCursor lines(text);
  std::string_view line;
  SourceCue cue{0, 0, 0, {}};
  bool first_cue_line = true;
  while (lines.Next(line)) {
    if (IsBlankLine(line)) continue;
    const size_t at = SkipBlanks(line, 0);
    if (line[at] != '{') {
      sink.note(lines.number, kNoteLinePassedOver, "not a cue line; passed over");
      continue;
    }
    if (at) sink.note(lines.number, kNoteBlanksRemoved, "blanks before the cue removed");
    size_t text_at;
    if (!ReadFrames(line, at, cue.start, cue.end, text_at)) {
      sink.note(lines.number, kNoteLinePassedOver, "no {start}{end} frames; line dropped");
      continue;
    }
    const std::string_view words = line.substr(text_at);
    if (first_cue_line) {
      first_cue_line = false;
      FrameRate rate;
      if (cue.start == 1 && ParseFrameRateLine(words, rate)) {
        sink.frame_rate(lines.number, rate);
        continue;
      }
    }
    cue.line = lines.number;
    cue.text.assign(1, {lines.number, words});
    sink.cue(cue);
  }
}

}  // namespace

extern const SubtitleFormat kFrameBasedFormat = {"frame-based",       true,          "|", false, false,
                                                 RecogniseFrameBased, ReadFrameBased};

}  // namespace zamo
