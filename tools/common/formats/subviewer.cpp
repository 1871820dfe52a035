// SubViewer 2: an [INFORMATION] header of bracketed tags, then blocks of a
// timing line "hh:mm:ss.cc,hh:mm:ss.cc" and text lines up to a blank line;
// "[br]" breaks the text's lines.
#include "format_lines.h"
#include "subtitle_formats.h"
#include "tools/common/text/ascii_case.h"

namespace zamo {

namespace {

const ClockForm kSubviewerClock = {2, false, ".", 1, 3};

// The tags of the header and of the style line before the cues
// ("[COLF]&HFFFFFF,[STYLE]no,[SIZE]18,[FONT]Arial"): a line outside the cues
// that begins with one is no text.
const char* const kHeaderTags[] = {
    "[INFORMATION]", "[END INFORMATION]", "[SUBTITLE]", "[TITLE]", "[AUTHOR]", "[SOURCE]", "[PRG]",  "[FILEPATH]",
    "[DELAY]",       "[CD TRACK]",        "[COMMENT]",  "[COLF]",  "[STYLE]",  "[SIZE]",   "[FONT]",
};

bool IsHeaderLine(std::string_view line) {
  line = TrimBlanks(line);
  for (const char* tag : kHeaderTags) {
    if (StartsWithNoCase(line, tag)) return true;
  }
  return false;
}

ClockResult ReadTimingLine(std::string_view line, int64_t& start, int64_t& end) {
  line = TrimBlanks(line);
  size_t at = 0;
  const ClockResult times = ReadClockRange(line, at, kSubviewerClock, ",", start, end);
  return at == line.size() ? times : kNoClock;
}

bool ShowsSubviewer(std::string_view line) {
  int64_t start, end;
  return EqualsNoCase(TrimBlanks(line), "[INFORMATION]") || ReadTimingLine(line, start, end) != kNoClock;
}

size_t RecogniseSubviewer(const std::string& text) { return FirstLineWhere(text, ShowsSubviewer); }

void ReadSubviewer(const std::string& text, const ReadSink& sink) {
  LineCursor lines(text);
  std::string_view line;
  SourceCue cue{0, 0, 0, {}};
  bool in_cue = false;
  while (lines.Next(line)) {
    if (IsBlankLine(line)) {
      if (in_cue) sink.cue(cue);
      in_cue = false;
      continue;
    }
    if (in_cue) {
      cue.text.push_back({lines.number, line});
      continue;
    }
    const ClockResult timing = ReadTimingLine(line, cue.start, cue.end);
    if (timing == kClockRead) {
      cue.line = lines.number;
      cue.text.clear();
      in_cue = true;
    } else if (timing == kClockOutOfRange) {
      sink.note(lines.number, kNoteLinePassedOver, "minutes or seconds above 59: not a timing line; passed over");
    } else if (!IsHeaderLine(line)) {
      sink.note(lines.number, kNoteLinePassedOver, "not part of a cue; passed over");
    }
  }
  if (in_cue) sink.cue(cue);
}

}  // namespace

extern const SubtitleFormat kSubviewerFormat = {"SubViewer 2",      false,        "[br]", false, false,
                                                RecogniseSubviewer, ReadSubviewer};

}  // namespace zamo
