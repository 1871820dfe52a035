// The probe's record, zamo-probe.txt, as the tools read it: what the probe
// build of the overlay saw of the software's calls, one play of a movie
// after another, in the order the software played them. Its lines:
//
//   open <movie>: subtitles <file> (<n> cues)           or  (no subtitle file)
//   copy <movie>: buffer pitch <bytes>, height <rows>, <bits> bits (<w>x<h>); movie at <x>,<y>; flags 0x<word>
//   close <movie>: <n> copies, first frame <f>, last frame <l>; <n> frames skipped in <g> gaps[: a-b, c ...];
//                  <n> backwards[: <from> to <to>, ...]; <n> repeated; <n> destinations
//   missed <movie>: cue <k> (line <n>) starts on frame <f>, which was never copied: it was not shown
//
// The reader never fails: a line it doesn't know, or one that names another
// movie than the one opened last, is a warning naming the line, and the rest
// is read on.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace zamo {

// A copy line: the buffer of the software's copy calls from this line on.
struct ProbeGeometry {
  uint32_t line;    // in the record, from 1
  uint32_t pitch;   // bytes per row
  uint32_t height;  // rows
  uint32_t bits;    // per pixel, as the overlay found them: 32, 24, 16, or 0 (none found)
  uint32_t width;   // pixels per row, pitch / bytes per pixel
  uint32_t x, y;    // where the software asked the movie's picture to be painted, pixel and row
  uint32_t flags;   // the copy call's flags word
};

// A cue whose start frame no copy call had: the overlay never showed it.
struct ProbeMissedCue {
  uint32_t line;      // in the record
  uint32_t cue;       // 1 to count, in file order
  uint32_t cue_line;  // the cue's line in the subtitle file
  int32_t start_frame;
};

// One play of a movie: an open line and what follows it for that movie.
struct ProbePlay {
  std::string movie;  // as the software named it
  uint32_t open_line = 0;
  std::string subtitles;  // the subtitle file the overlay looked for
  bool subtitle_file = false;
  uint32_t cues = 0;
  bool opened = true;  // the video library gave a movie
  std::vector<ProbeGeometry> geometries;

  bool closed = false;  // a close line came: the counts below are the play's
  uint64_t copies = 0;
  bool framed = false;  // the close gave first and last frames and the counts after them
  uint32_t first_frame = 0, last_frame = 0;
  uint64_t skipped_frames = 0;
  uint32_t gaps = 0;
  uint32_t backwards = 0;
  uint64_t repeated = 0;
  uint32_t destinations = 0;
  bool more_destinations = false;  // more than `destinations` told apart
  std::vector<ProbeMissedCue> missed;
};

struct ProbeRecord {
  std::vector<ProbePlay> plays;
  std::vector<std::string> warnings;  // "line 7: ...", in the order of the lines
};

// Reads the record's text; LF and CR LF line ends alike.
ProbeRecord ReadProbeRecord(const std::string& text);

// The last play of `movie` in the record, or null. Compared by file name
// (what follows the last "/" or "\"), letter case aside, as the platform
// compares names, so that "intro.bik" finds "movies\INTRO.BIK".
const ProbePlay* FindProbePlay(const ProbeRecord& record, const std::string& movie);

// The file name of a path as FindProbePlay compares it.
std::string ProbeFileName(const std::string& path);

}  // namespace zamo
