// TMPlayer: one line per cue start, "hh:mm:ss:text" or "hh:mm:ss=text"; a
// cue lasts until the next one starts, and a line without text only ends
// the cue before it. "|" breaks the text's lines.
#include "format_lines.h"
#include "subtitle_formats.h"

namespace zamo {

namespace {

const ClockForm kTmplayerClock = {2, false, "", 0, 0};
// The last cue has no next one to end it.
const int64_t kLastCueMilliseconds = 3000;

ClockResult ReadStart(std::string_view line, int64_t& start, size_t& text_at) {
  size_t at = 0;
  const ClockResult clock = ReadClock(line, at, kTmplayerClock, start);
  if (clock == kNoClock || at >= line.size() || (line[at] != ':' && line[at] != '=')) return kNoClock;
  text_at = at + 1;
  return clock;
}

bool ShowsTmplayer(std::string_view line) {
  int64_t start;
  size_t text_at;
  return ReadStart(line, start, text_at) != kNoClock;
}

size_t RecogniseTmplayer(const std::string& text) { return FirstLineWhere(text, ShowsTmplayer); }

void ReadTmplayer(const std::string& text, const ReadSink& sink) {
  LineCursor lines(text);
  std::string_view line;
  SourceCue cue{0, 0, 0, {}};
  bool pending = false;  // `cue` waits for the start that ends it
  while (lines.Next(line)) {
    if (IsBlankLine(line)) continue;
    int64_t start;
    size_t text_at;
    const ClockResult clock = ReadStart(line, start, text_at);
    if (clock != kClockRead) {
      sink.note(lines.number, kNoteLinePassedOver,
                clock == kNoClock ? "not a cue line; passed over"
                                  : "minutes or seconds above 59: not a cue line; passed over");
      continue;
    }
    if (pending) {
      cue.end = start;
      sink.cue(cue);
    }
    const std::string_view words = line.substr(text_at);
    pending = !IsBlankLine(words);
    cue.start = start;
    cue.line = lines.number;
    cue.text.assign(1, {lines.number, words});
  }
  if (pending) {
    cue.end = cue.start + kLastCueMilliseconds;
    sink.cue(cue);
  }
}

}  // namespace

extern const SubtitleFormat kTmplayerFormat = {"TMPlayer", false, "|", false, false, RecogniseTmplayer, ReadTmplayer};

}  // namespace zamo
