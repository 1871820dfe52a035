// What subconv's stages share: the report and the cues on their way to the
// output.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "subconv.h"

namespace zamo::subconv {

// The kinds of change the report counts; "lost" kinds make the exit status 1.
// One list drives the kinds, their summary texts and whether they lose. The
// report lists each kind's first kListedPerKind changes and counts the rest
// on one line, unless every one is asked for (--all).
#define SUBCONV_CHANGE_KINDS(X) \
  X(kTagRemoved, "tags removed", false) \
  X(kDrawingRemoved, "drawings removed", false) \
  X(kReferenceRead, "character references read", false) \
  X(kBlanksRemoved, "lines with blanks removed before the cue", false) \
  X(kLineReadOneWay, "lines read one of two ways", false) \
  X(kLinePassedOver, "lines passed over", true) \
  X(kLineReadInPage, "lines that are not UTF-8, read in an 8-bit code page", true) \
  X(kCharacterTransliterated, "characters written in a readable form", false) \
  X(kLetterTransliterated, "letters of another script written in Latin letters", true) \
  X(kCharacterReplaced, "characters written as ?", true) \
  X(kCueDropped, "cues dropped", true) \
  X(kTextCut, "cue texts cut", true) \
  X(kStartMoved, "cues moved to start on frame 1", false) \
  X(kEndMoved, "cue ends moved", false) \
  X(kCueSorted, "cues moved ahead of cues above them", false) \
  X(kCueJoined, "cues joined to one of the same start frame", false) \
  X(kEndShortened, "cues ended where the next starts", false)

enum ChangeKind {
#define SUBCONV_KIND_ENUM(name, summary, lost) name,
  SUBCONV_CHANGE_KINDS(SUBCONV_KIND_ENUM)
#undef SUBCONV_KIND_ENUM
      kChangeKindCount
};

const uint64_t kListedPerKind = 3;

// The report is held until the conversion ends, as its first line (what was
// lost and what keeps it) is known only then; listing a few changes of each
// kind keeps it small whatever the file holds.
struct Report {
  const MessageSink& sink;
  bool all;              // every change listed
  std::string headline;  // the report's first line, if any
  std::string text;      // the lines, in the order they were made
  uint64_t counts[kChangeKindCount];
  size_t listed_end[kChangeKindCount];  // where in `text` each kind's last listed line ends
};

// A report that hands its lines to `sink` when flushed.
Report MakeReport(const MessageSink& sink, bool all);
// Makes `line` the report's first line (the last one set wins).
void Headline(Report& report, const std::string& line);
// A line of the report: "line N: " (unless `line` is 0) and the message.
void Note(Report& report, uint32_t line, const char* format, ...) __attribute__((format(printf, 3, 4)));
// The same, counted as a change of `kind`.
void Change(Report& report, ChangeKind kind, uint32_t line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// Whether a change of a lost kind was made.
bool Lost(const Report& report);
// One line per kind of change made, with its count.
void Summarise(Report& report);
// Hands the report to its sink: the headline, the lines with "... and N
// more like it" after each kind's last listed one, the summary.
void FlushReport(Report& report);

// --- 1. decode

struct InputText {
  std::string utf8;
  // The 8-bit code page the text was read in, or null for UTF; where it
  // leaves a byte undefined the text holds U+FFFD. For UTF-8 text of which
  // some lines were not, the page of those lines, which `page_lines` lists
  // (in order); empty where the whole text was read in the page.
  const CodePage* page;
  std::vector<uint32_t> page_lines;
  bool unwritable;  // in a script that no page the overlay shows holds: not converted
};

// Whether line `line` of `decoded` was read in its 8-bit page.
bool ReadInPage(const InputText& decoded, uint32_t line);

// Decodes `input`, which it empties. The input code page is for text that is
// neither UTF-8 nor UTF-16 with a byte-order mark; null: detect it.
InputText Decode(std::string& input, const CodePage* input_page, Report& report);

// --- 2. read

// A cue on its way to the output: its text, already in the output code page,
// lies in CueList::texts.
struct WorkCue {
  int64_t start, end;
  uint32_t text_block, text_at;
  uint32_t text_length : 31;
  uint32_t joined : 1;  // merged into the cue before it, which shows its text
  uint32_t line;        // where the cue begins in the input
};

// The cues' texts, one after another in blocks of a mebibyte or more, each
// text within one block. In blocks, as the cues are: a growing array would
// hold its old and its new copy at once.
struct TextStore {
  std::vector<std::string> blocks;
};

struct CueList {
  std::deque<WorkCue> cues;
  TextStore texts;
};

// Keeps `text` in the store and makes `cue` refer to it.
void StoreText(TextStore& store, const std::string& text, WorkCue& cue);
std::string_view TextOf(const CueList& list, const WorkCue& cue);

// Markup taken out of one line of a cue's text in `format` (and its
// character references read), the rest appended to `out` up to `limit`
// bytes, blanks as one space between words. Every tag is reported, also past
// the limit. `drawing`: whether the text is in an ASS drawing ({\p1} up to
// {\p0}), whose commands are removed; false at a cue's first line, then
// carried from line to line, as a drawing goes on to the cue's end.
// `broken` is set when the line held a line break of its format, which
// became a space.
void RemoveMarkup(std::string_view line, const SubtitleFormat& format, uint32_t number, size_t limit, bool& drawing,
                  bool& broken, Report& report, std::string& out);

// No cue's text is kept longer than this: no line of the overlay holds more
// (the writing cuts it to the room its line leaves).
const size_t kMaxCueTextChars = 4095;

// The characters beyond ASCII that the text holds, each once, and whether
// any of them was not written as itself.
struct CharactersSeen {
  std::vector<bool> flags;  // by character
  std::u32string beyond_ascii;
  bool replaced;
  bool other_script;  // a letter of a script the output page lacks was written in Latin letters
};

// Appends `utf8` in the output code page to `out`.
void Encode(std::string_view utf8, const InputText& decoded, const CodePage& output_page, uint32_t line,
            CharactersSeen& seen, Report& report, std::string& out);

// Where the output page lacked characters of the text, says so in the
// report's first line, naming the options that keep them where one page
// has them all.
// `lost`, when set, gets the same.
void SuggestCodePage(const CharactersSeen& seen, const CodePage& output_page, Report& report, LostCharacters* lost);

// Reads the cues of `decoded` in `format`.
CueList ReadCues(const InputText& decoded, const SubtitleFormat& format, const ConvertOptions& options, Report& report);

// --- 3. schedule

void Schedule(CueList& list, Report& report);

// --- 4. write

void Write(const CueList& list, Report& report, std::string& output);

}  // namespace zamo::subconv
