// The subtitle formats that the authoring tools read, one reader per format
// (one file each, beside this header) and one table of them for recognition.
//
// Readers work on decoded text: UTF-8, without a byte-order mark. They find
// the structure of a file (which lines make a cue, its times, its text
// lines) and nothing more; removing markup, encoding and scheduling the cues
// is the caller's work. A reader never copies the text: a cue's text lines
// are views into the text it was given.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "frame_rate.h"

namespace zamo {

// One line of a cue's text as the file has it, markup still in.
struct CueTextLine {
  uint32_t number;  // in the file, from 1
  std::string_view text;
};

struct SourceCue {
  // Milliseconds for a format with times, frames for the frame-based form.
  // The end may lie at or before the start; the caller decides what that means.
  int64_t start, end;
  uint32_t line;  // where the cue begins
  std::vector<CueTextLine> text;
};

enum ReadNoteKind {
  kNoteLinePassedOver,  // a line that is part of no cue: its words are lost
  kNoteBlanksRemoved,   // blanks before a cue line, which its form has no room for
  kNoteReadOneWay,      // a line the format lets be read two ways, read the way that keeps its words
};

// What a reader hands on, in file order.
struct ReadSink {
  std::function<void(const SourceCue& cue)> cue;
  // `what` says what the reader made of the line (for example "not a cue
  // line; passed over").
  std::function<void(uint32_t line, ReadNoteKind kind, const std::string& what)> note;
  // The frame-based form's frame-rate line ({1}{1}25), which is no cue.
  std::function<void(uint32_t line, FrameRate rate)> frame_rate;
};

struct SubtitleFormat {
  const char* name;  // "SubRip", "WebVTT", "ASS", "SSA", "MPL2", "SubViewer 2", "TMPlayer", "frame-based"
  bool frame_based;  // its cues are in frames, not milliseconds
  // What separates text lines within one line of the file ("|", "[br]"), or null.
  const char* line_break;
  // Whether "&amp;", "&lt;", "&#233;" and the like stand for characters (WebVTT).
  bool character_references;
  // Whether every "{...}" is an override block, one without a backslash a
  // comment that shows nothing (ASS, SSA). Elsewhere braces may be text.
  bool brace_comments;
  // The offset of the first line that shows the format, or npos when none does.
  size_t (*recognise)(const std::string& text);
  void (*read)(const std::string& text, const ReadSink& sink);
};

// The format whose first sign comes earliest in the text (ties go to the
// format listed first), or null: not a subtitle format the tools read.
const SubtitleFormat* RecognizeSubtitleFormat(const std::string& utf8_text);
const SubtitleFormat* RecognizeSubtitleFormat(const std::u32string& text);

// All formats, in the order of the table.
size_t SubtitleFormatCount();
const SubtitleFormat& SubtitleFormatAt(size_t index);

}  // namespace zamo
