// The probe's record: how the software plays each movie, as the probe build
// of the DLL sees it from inside the software's calls. One line per event,
// appended to zamo-probe.txt in the software's current directory:
//
//   open <movie>: subtitles <file> (<n> cues)           or  (no subtitle file)
//   copy <movie>: buffer pitch <bytes>, height <rows>, <bits> bits (<w>x<h>); movie at <x>,<y>; flags 0x<word>
//   close <movie>: <n> copies, first frame <f>, last frame <l>; <n> frames skipped in <g> gaps[: <a>-<b>, ...];
//                  <n> backwards[: <from> to <to>, ...]; <n> repeated; <n> destinations
//   missed <movie>: cue <k> (line <n>) starts on frame <f>, which was never copied: it was not shown
//
// A copy line comes on the movie's first copy and whenever pitch, height,
// position or flags change; everything else is counted in memory and written
// at the close, so a copy call writes nothing in the common case. The memory
// is fixed whatever the movie's length (the lists are cut to their first
// entries), besides one entry per cue of the subtitle file.
//
// Recording never changes what a call does or returns: when the file can't
// be opened, or a write fails, nothing more is recorded for that movie.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "overlay/overlay.h"

namespace zamo::overlay {

// The record's file name, in the software's current directory.
extern const char kProbeFileName[];

// The file the lines go to: opened once per movie for appending, one write
// per line, closed at the movie's close. `open` returns null on failure;
// `write` false when not every byte was written. Each gets `context` back.
// Through this a test makes the file fail to open, or a write fail.
struct ProbeFileIo {
  void* (*open)(void* context, const char* name);
  bool (*write)(void* context, void* file, const char* text, size_t bytes);
  void (*close)(void* context, void* file);
  void* context;
};

// The C runtime's fopen in append mode (text mode, so the shipping platform
// writes its own line ends), fwrite with a flush per line, and fclose.
extern const ProbeFileIo kStdioProbeFileIo;

// Entries kept of each list, in the order they happened; the counts go on.
enum { kProbeListedGaps = 8 };
enum { kProbeListedBackwards = 8 };
// Distinct destination addresses told apart; more are "more than" this.
enum { kProbeMaxDestinations = 8 };
// Bytes of one line: a movie path of up to 1023 characters and the rest.
enum { kProbeLineBytes = 2048 };

// Frames a to b, inclusive: the frames skipped between two copies.
struct ProbeGap {
  uint32_t first, last;
};

// A step backwards: the copy of frame `to` right after that of `from`.
struct ProbeStep {
  uint32_t from, to;
};

// A cue by its start frame, for the look-up a copy makes.
struct ProbeCueStart {
  uint32_t start;  // the start frame as the schedule compares it, 32 bits unsigned
  uint32_t cue;    // 1 to count
  uint32_t line;   // the cue's line in the subtitle file, from 1
  bool copied;     // a copy call came for its start frame
};

// One movie's record, from its open to its close. All zero: no movie.
struct ProbeRecord {
  const ProbeFileIo* io;
  void* file;  // null: nothing is recorded for this movie
  char movie[kSubtitlePathBytes];

  // The geometry of the last copy line.
  bool geometry_written;
  uint32_t pitch, height, x, y, flags;

  uint64_t copies;
  bool framed;  // a copy with a movie handle came: the frames below mean something
  uint32_t first_frame, last_frame;
  uint64_t skipped_frames;
  uint32_t gaps;
  ProbeGap listed_gaps[kProbeListedGaps];
  uint32_t backwards;
  ProbeStep listed_backwards[kProbeListedBackwards];
  uint64_t repeated;
  const void* destinations[kProbeMaxDestinations];
  uint32_t destination_count;
  bool more_destinations;

  ProbeCueStart* starts;  // sorted by start frame, then cue; owned
  uint32_t start_count;
};

// After the video library's open: ends the record of a movie still open
// (as its close would), opens the file and writes the open line. `opened`
// whether the video library gave a movie; `cues` the table the open loaded,
// or null; `subtitle_path` the file it looked for.
void ProbeOpen(ProbeRecord& r, const ProbeFileIo* io, const char* movie_path, bool opened, const CueTable* cues,
               const char* subtitle_path);

// After a copy call, with the layout the overlay drew with and the call's
// words. `handle` null: the copy is counted, its frame is not known.
void ProbeCopy(ProbeRecord& r, const OverlayLayout& layout, MovieHandle handle, const void* destination, uint32_t pitch,
               uint32_t height, uint32_t x, uint32_t y, uint32_t flags);

// At the movie's close: writes the close line and a missed line per cue
// whose start frame no copy call had, closes the file and releases the
// record. Allowed without a movie (it does nothing).
void ProbeClose(ProbeRecord& r);

}  // namespace zamo::overlay
