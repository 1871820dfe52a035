// --probe: the software's own geometry of the movie, from the probe's
// record (zamo-probe.txt), in place of the options the user would have to
// guess; and the warnings of what the record says the software did.
#include <string>

#include "tools/common/cli/exit_status.h"
#include "tools/common/io/read_file.h"
#include "tools/common/probe/probe_record.h"
#include "zamopreview_internal.h"

namespace zamo::zamopreview {

namespace {

// Fills the pipeline options from the first buffer geometry recorded for the movie's play, leaving
// buffer size, bits and position alone where the command line gave them. Each doubt the record
// raises is appended to the error text as a warning and turns the exit status from clean to
// findings. Only an unreadable record fails the run; a record without the play, or without a
// copied frame, leaves the options untouched.
std::string Warning(const std::string& file, uint32_t line, const std::string& message) {
  return file + (line ? ":" + std::to_string(line) : "") + ": warning: " + message + "\n";
}

}  // namespace

int TakeProbeGeometry(CommandLine& line, const FileIo& io, std::string& err) {
  const std::string& probe = line.probe;
  std::string bytes, error;
  // The comma discards what Refuse returns, so the status here is kExitFailed.
  if (!ReadWholeFile(io, probe, bytes, error)) return Refuse(err, "--probe " + error), kExitFailed;
  const ProbeRecord record = ReadProbeRecord(bytes);
  int status = kExitClean;
  for (const std::string& warning : record.warnings) {
    err += probe + ": warning: " + warning + "\n";
    status = kExitFindings;
  }
  PipelineOptions& p = line.pipeline;
  const ProbePlay* play = FindProbePlay(record, p.movie);
  if (!play) {
    err += Warning(probe, 0,
                   "no play of " + ProbeFileName(p.movie) + " in the record: the preview takes the options' geometry");
    return kExitFindings;
  }
  if (play->geometries.empty()) {
    err += Warning(probe, play->open_line,
                   "the software never copied a frame of " + play->movie + ": the preview takes the options' geometry");
    return kExitFindings;
  }
  // The overlay lays out on the movie's first copy and keeps that layout.
  const ProbeGeometry& g = play->geometries.front();
  if (play->geometries.size() > 1) {
    err += Warning(probe, play->geometries[1].line,
                   "the software changed its buffer within " + play->movie +
                       ": the preview takes the first, as the overlay keeps the layout of the first copy");
    status = kExitFindings;
  }
  // Width and height are taken as a pair; a recorded width of 0 keeps the options' size.
  if (!line.buffer_given && g.width) {
    p.buffer_width = g.width;
    p.buffer_height = g.height;
  }
  if (!line.bits_given) {
    if (g.bits == 16 || g.bits == 32) {
      p.bits = g.bits;
    } else {
      // p.bits is left as it was, so the message names the depth the preview really uses.
      err += Warning(probe, g.line,
                     "the software's buffer has " + std::to_string(g.bits) +
                         " bits per pixel, into which the overlay draws nothing: the software shows no "
                         "subtitles; the preview shows them at " +
                         std::to_string(p.bits) + " bits");
      status = kExitFindings;
    }
  }
  // This must follow the size step, as the position is checked against the buffer finally chosen:
  // with a width of 640, x 639 is taken and x 640 is not. Both coordinates must fit, or neither is
  // used.
  if (!p.at_given && p.buffer_width && g.x < p.buffer_width && g.y < p.buffer_height) {
    p.at_given = true;
    p.at_x = int32_t(g.x);
    p.at_y = int32_t(g.y);
  }
  if (!play->closed) {
    err += Warning(probe, play->open_line,
                   "the record of " + play->movie +
                       " ends before its close (the software ended during it): which cues it missed is not known");
    status = kExitFindings;
  }
  for (const ProbeMissedCue& missed : play->missed) {
    // The warning points at the cue in the subtitle file; the probe's own line goes inside the
    // message.
    err += Warning(play->subtitles, missed.cue_line,
                   "cue " + std::to_string(missed.cue) + " starts on frame " + std::to_string(missed.start_frame) +
                       ", for which the software never made a copy call (" + probe + ":" + std::to_string(missed.line) +
                       "): it is not shown");
    status = kExitFindings;
  }
  return status;
}

}  // namespace zamo::zamopreview
