// The probe's record: its counts, kept per copy call, and its lines, written
// at the open, on a change of geometry and at the close.
#include "probe.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "layout.h"
#include "video_library.h"

namespace zamo::overlay {

const char kProbeFileName[] = "zamo-probe.txt";

namespace {

void* StdioOpen(void*, const char* name) { return fopen(name, "a"); }

bool StdioWrite(void*, void* file, const char* text, size_t bytes) {
  FILE* f = static_cast<FILE*>(file);
  // Flushed line by line, so that what was recorded stays when the software
  // ends without closing its movie.
  return fwrite(text, 1, bytes, f) == bytes && fflush(f) == 0;
}

void StdioClose(void*, void* file) { fclose(static_cast<FILE*>(file)); }

// Stops recording this movie: the file is closed and nothing more is written.
void StopRecording(ProbeRecord& r) {
  if (r.file) r.io->close(r.io->context, r.file);
  r.file = nullptr;
}

// Writes one line; a failed write stops the recording of the movie.
void WriteLine(ProbeRecord& r, const char* line) {
  if (!r.file) return;
  if (!r.io->write(r.io->context, r.file, line, strlen(line))) StopRecording(r);
}

// Appends to `line` (kProbeLineBytes) as snprintf formats; text that
// doesn't fit is cut, the line still ends in its newline.
void Append(char* line, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(char* line, const char* format, ...) {
  const size_t used = strlen(line);
  // One byte kept for the newline that EndLine puts.
  if (used + 2 >= kProbeLineBytes) return;
  va_list args;
  va_start(args, format);
  vsnprintf(line + used, kProbeLineBytes - 1 - used, format, args);
  va_end(args);
}

void EndLine(char* line) {
  const size_t used = strlen(line);
  line[used] = '\n';
  line[used + 1] = '\0';
}

bool StartBefore(const ProbeCueStart& a, const ProbeCueStart& b) {
  return a.start != b.start ? a.start < b.start : a.cue < b.cue;
}

bool CueBefore(const ProbeCueStart& a, const ProbeCueStart& b) { return a.cue < b.cue; }

// Gives each cue its line in the subtitle file: the cues are the pieces that
// begin with "{", in file order, as the cue file's reader loads them.
struct LineCounter {
  ProbeCueStart* starts;  // in cue order
  uint32_t count;
  uint32_t next_cue;
  uint32_t line;
};

void CountPiece(void* context, const char* piece, size_t length) {
  LineCounter& counter = *static_cast<LineCounter*>(context);
  if (piece[0] == '{' && counter.next_cue < counter.count) counter.starts[counter.next_cue++].line = counter.line;
  if (length && piece[length - 1] == '\n') ++counter.line;
}

// The cues by their start frames, each with its line; false when the memory
// can't be had.
bool MakeStarts(ProbeRecord& r, const CueTable* cues, const char* subtitle_path) {
  r.starts = nullptr;
  r.start_count = 0;
  if (!cues || cues->count == 0) return true;
  r.starts = static_cast<ProbeCueStart*>(calloc(cues->count, sizeof(ProbeCueStart)));
  if (!r.starts) return false;
  r.start_count = cues->count;
  for (uint32_t i = 0; i < cues->count; ++i) {
    r.starts[i].start = static_cast<uint32_t>(cues->entries[i + 1].start_frame);
    r.starts[i].cue = i + 1;
  }
  LineCounter counter = {r.starts, r.start_count, 0, 1};
  ReadCueFilePieces(subtitle_path, CountPiece, &counter);
  std::sort(r.starts, r.starts + r.start_count, StartBefore);
  return true;
}

// Marks every cue that starts on `frame` as copied.
void MarkCopied(ProbeRecord& r, uint32_t frame) {
  ProbeCueStart key = {frame, 0, 0, false};
  ProbeCueStart* at = std::lower_bound(r.starts, r.starts + r.start_count, key, StartBefore);
  for (; at < r.starts + r.start_count && at->start == frame; ++at) at->copied = true;
}

void CountFrame(ProbeRecord& r, uint32_t frame) {
  if (r.start_count) MarkCopied(r, frame);
  if (!r.framed) {
    r.framed = true;
    r.first_frame = r.last_frame = frame;
    return;
  }
  const uint32_t last = r.last_frame;
  r.last_frame = frame;
  if (frame == last) {
    ++r.repeated;
  } else if (frame < last) {
    if (r.backwards < kProbeListedBackwards) r.listed_backwards[r.backwards] = ProbeStep{last, frame};
    ++r.backwards;
  } else if (frame > last + 1) {
    if (r.gaps < kProbeListedGaps) r.listed_gaps[r.gaps] = ProbeGap{last + 1, frame - 1};
    ++r.gaps;
    r.skipped_frames += frame - last - 1;
  }
}

void CountDestination(ProbeRecord& r, const void* destination) {
  for (uint32_t i = 0; i < r.destination_count; ++i)
    if (r.destinations[i] == destination) return;
  if (r.destination_count < kProbeMaxDestinations) {
    r.destinations[r.destination_count++] = destination;
  } else {
    r.more_destinations = true;
  }
}

void WriteGeometry(ProbeRecord& r, const OverlayLayout& layout, uint32_t pitch, uint32_t height) {
  // The depth the overlay draws with: the layout's, when it was made for
  // this pitch and height; else what the width search gives for them.
  uint32_t width = layout.width;
  if (!layout.ready || uint32_t(layout.width) * layout.bytes_per_pixel != pitch || layout.height != height)
    width = WidthForPitch(pitch, DisplayWidthForHeight(height, layout.display_width));
  const uint32_t bits = width ? 8 * (pitch / width) : 0;
  char line[kProbeLineBytes] = "";
  Append(line, "copy %s: buffer pitch %u, height %u, %u bits (%ux%u); movie at %u,%u; flags 0x%08x", r.movie,
         unsigned(pitch), unsigned(height), unsigned(bits), unsigned(width), unsigned(height), unsigned(r.x),
         unsigned(r.y), unsigned(r.flags));
  EndLine(line);
  WriteLine(r, line);
}

void WriteClose(ProbeRecord& r) {
  char line[kProbeLineBytes] = "";
  Append(line, "close %s: %llu %s", r.movie, static_cast<unsigned long long>(r.copies),
         r.copies == 1 ? "copy" : "copies");
  if (r.framed) {
    Append(line, ", first frame %u, last frame %u", unsigned(r.first_frame), unsigned(r.last_frame));
    Append(line, "; %llu frames skipped in %u gaps", static_cast<unsigned long long>(r.skipped_frames),
           unsigned(r.gaps));
    const uint32_t gaps = std::min<uint32_t>(r.gaps, kProbeListedGaps);
    for (uint32_t i = 0; i < gaps; ++i) {
      const ProbeGap& gap = r.listed_gaps[i];
      Append(line, i ? ", " : ": ");
      if (gap.first == gap.last) Append(line, "%u", unsigned(gap.first));
      else Append(line, "%u-%u", unsigned(gap.first), unsigned(gap.last));
    }
    if (r.gaps > gaps) Append(line, " and %u more", unsigned(r.gaps - gaps));
    Append(line, "; %u backwards", unsigned(r.backwards));
    const uint32_t steps = std::min<uint32_t>(r.backwards, kProbeListedBackwards);
    for (uint32_t i = 0; i < steps; ++i)
      Append(line, "%s%u to %u", i ? ", " : ": ", unsigned(r.listed_backwards[i].from),
             unsigned(r.listed_backwards[i].to));
    if (r.backwards > steps) Append(line, " and %u more", unsigned(r.backwards - steps));
    Append(line, "; %llu repeated", static_cast<unsigned long long>(r.repeated));
  }
  if (r.copies) {
    Append(line, "; %s%u %s", r.more_destinations ? "more than " : "", unsigned(r.destination_count),
           r.destination_count == 1 && !r.more_destinations ? "destination" : "destinations");
  }
  EndLine(line);
  WriteLine(r, line);
}

void WriteMissed(ProbeRecord& r) {
  std::sort(r.starts, r.starts + r.start_count, CueBefore);
  for (uint32_t i = 0; i < r.start_count && r.file; ++i) {
    const ProbeCueStart& start = r.starts[i];
    if (start.copied) continue;
    char line[kProbeLineBytes] = "";
    Append(line, "missed %s: cue %u (line %u) starts on frame %d, which was never copied: it was not shown", r.movie,
           unsigned(start.cue), unsigned(start.line), int(int32_t(start.start)));
    EndLine(line);
    WriteLine(r, line);
  }
}

}  // namespace

const ProbeFileIo kStdioProbeFileIo = {StdioOpen, StdioWrite, StdioClose, nullptr};

void ProbeOpen(ProbeRecord& r, const ProbeFileIo* io, const char* movie_path, bool opened, const CueTable* cues,
               const char* subtitle_path) {
  ProbeClose(r);
  if (!movie_path) movie_path = "";
  if (!MakeStarts(r, cues, subtitle_path)) return;
  r.io = io;
  r.file = io->open(io->context, kProbeFileName);
  if (!r.file) {
    ProbeClose(r);
    return;
  }
  // A name cut to fit, and no line end inside it, so the record stays one line per event.
  size_t length = 0;
  for (; movie_path[length] && length < sizeof r.movie - 1; ++length) {
    const char c = movie_path[length];
    r.movie[length] = c == '\n' || c == '\r' ? ' ' : c;
  }
  r.movie[length] = '\0';

  char line[kProbeLineBytes] = "";
  const char* subtitles = subtitle_path ? subtitle_path : "";
  if (cues) {
    Append(line, "open %s: subtitles %s (%u %s)", r.movie, subtitles, unsigned(cues->count),
           cues->count == 1 ? "cue" : "cues");
  } else {
    Append(line, "open %s: subtitles %s (no subtitle file)", r.movie, subtitles);
  }
  if (!opened) Append(line, "; the video library opened no movie");
  // The subtitle path may hold a line end where the movie's name did not.
  for (char* p = line; *p; ++p)
    if (*p == '\n' || *p == '\r') *p = ' ';
  EndLine(line);
  WriteLine(r, line);
}

void ProbeCopy(ProbeRecord& r, const OverlayLayout& layout, MovieHandle handle, const void* destination, uint32_t pitch,
               uint32_t height, uint32_t x, uint32_t y, uint32_t flags) {
  if (!r.file) return;
  ++r.copies;
  if (handle) CountFrame(r, MovieFrameNumber(handle));
  CountDestination(r, destination);
  if (r.geometry_written && pitch == r.pitch && height == r.height && x == r.x && y == r.y && flags == r.flags) return;
  r.geometry_written = true;
  r.pitch = pitch;
  r.height = height;
  r.x = x;
  r.y = y;
  r.flags = flags;
  WriteGeometry(r, layout, pitch, height);
}

void ProbeClose(ProbeRecord& r) {
  if (r.file) {
    WriteClose(r);
    WriteMissed(r);
  }
  StopRecording(r);
  free(r.starts);
  r = ProbeRecord{};
}

}  // namespace zamo::overlay
