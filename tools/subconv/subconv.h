// subconv: makes an overlay-ready subtitle file (one `{start}{end}text` cue
// per line, 8-bit text) from the subtitle files translators have.
//
// The stages, in the order of the work (one file each):
//   1. decode   UTF-8 with or without a byte-order mark, UTF-16 or UTF-32
//               with one, or a code page (8-bit, or multi-byte for input),
//               into UTF-8; text in a script no page the overlay shows holds
//               (Arabic, Chinese...) is refused
//   2. read     the format is recognised by content and its reader finds the
//               cues; times become frames, markup is removed, the text is
//               encoded in the output code page ("?" for a character that it
//               lacks)
//   3. schedule every cue gets at least one frame from frame 1 on; the cues
//               are sorted by start frame, cues of one start frame merged,
//               overlaps ended
//   4. write    one cue per line, LF line ends, no line longer than one read
//               of the overlay takes
// The report's first line says what the output page lost of the text and
// the --codepage that keeps it; then the changes, one line each with the
// source line number, the first three of each kind ("... and N more like it"
// for the rest, unless --all), then one summary line per kind of change. A
// conversion that gives no cue fails, its first line saying what was passed
// over.
//
// Frames and times: see frame_rate.h. A cue from 00:00:01,000 to
// 00:00:03,500 at 25 fps becomes {26}{89}, shown on frames 26 to 88.
#pragma once

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "tools/common/cli/exit_status.h"
#include "tools/common/formats/frame_rate.h"
#include "tools/common/formats/subtitle_formats.h"
#include "tools/common/io/file_io.h"
#include "tools/common/text/code_pages.h"

namespace zamo::subconv {

// The characters of the text that the output page lacks, for a tool that
// warns of them in its own words: set where the report's first line names
// what the page lost.
struct LostCharacters {
  bool lacked;              // the output page lacked characters of the text
  uint64_t characters;      // how many were written otherwise (in a readable form, or "?")
  const CodePage* keeping;  // the page that holds every character of the text; null: none does
};

struct ConvertOptions {
  FrameRate fps;                // denominator 0: no --fps given
  const CodePage* output_page;  // --codepage
  const CodePage* input_page;   // --input-codepage, for text that is not UTF; null: detect it
  FrameRate input_fps;          // --input-fps; denominator 0: none given
  bool all = false;             // --all: every change listed, not the first few of each kind
  // When set, gets the input line on which each cue of the output begins,
  // one per output line in order: for a tool that reports on the output in
  // the terms of the file the author edits.
  std::vector<uint32_t>* cue_lines = nullptr;
  LostCharacters* lost = nullptr;  // when set, gets what the output page lacked
};

enum ConvertStatus {
  kConverted = kExitClean,               // nothing lost
  kConvertedWithLosses = kExitFindings,  // a cue or line dropped, text cut, a character "?", a letter in Latin letters
  kConvertFailed = kExitFailed,          // unreadable input, not a format subconv reads, no cue, or no --fps
};

// Takes the report and the messages, whole lines each.
using MessageSink = std::function<void(const std::string& lines)>;

// Converts the bytes of a subtitle file, which it takes over (so that they
// can go as soon as they are decoded). Appends the converted file to `output`
// and hands the report to `report`.
ConvertStatus ConvertSubtitles(std::string input, const ConvertOptions& options, std::string& output,
                               const MessageSink& report);
// The same, the report appended to a string.
ConvertStatus ConvertSubtitles(std::string input, const ConvertOptions& options, std::string& output,
                               std::string& report);

// The command line `subconv [--fps N | --fps-of MOVIE] [--input-fps N]
// [--codepage CP] [--font FILE] [--input-codepage CP] [--all] IN OUT`
// (--fps-of takes --fps exactly from a movie's header; --font's recorded
// page is --codepage's default, and a --codepage of another page a
// finding), or with `--out-dir DIR IN...` each IN to DIR/<its name,
// extension replaced by .bis>, or with `--beside DIR IN...` each IN to the
// subtitle file of its movie in DIR (named as IN up to its first dot, letter
// case aside) at that movie's rate; without the program name. What goes to
// standard output (--help, --version) is appended to `out`, the report and
// any other message handed to `err` (with --out-dir and --beside each
// file's report headed "IN -> OUT:"). Returns the exit status (a
// ConvertStatus, the worst of the files'; 2 also for a usage fault, an output
// that cannot be written or memory that runs out). An output is written
// whole or not at all, and never over an input (the movie of --fps-of or
// --beside and the font are ones): every output that can't be written (an
// input, one of two inputs of one output name or movie, letter case aside in
// any script, not a regular file), an IN of no movie or of two, and a movie
// among the INs are refused before any input is read. DIR is made when the
// first output goes into it. Every file is read and written through `io`.
ExitStatus RunSubconv(int argc, const char* const argv[], std::string& out, const MessageSink& err,
                      const FileIo& io = PlatformFileIo());
ExitStatus RunSubconv(int argc, const char* const argv[], std::string& out, std::string& err,
                      const FileIo& io = PlatformFileIo());

}  // namespace zamo::subconv
