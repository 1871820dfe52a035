// zamopreview's command line: the options, --info, and the preview they
// ask for (preview.cpp).
extern "C" {
#include <libavutil/log.h>
}

#include <stdarg.h>
#include <stdio.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "tools/common/cli/cli.h"
#include "tools/common/font/font_code_page.h"
#include "tools/common/io/read_file.h"
#include "tools/common/movie/movie_reader.h"
#include "zamopreview.h"
#include "zamopreview_internal.h"

namespace zamo::zamopreview {
namespace {

// Serves both as the parser's program name and as the prefix Refuse puts before each message.
const char kTool[] = "zamopreview";
// The overlay's font in the working directory, where the software has it.
const char kDefaultFont[] = "subfont.ttf";
const char kDescription[] =
    "Shows MOVIE as the software shows it with its subtitles: each frame decoded by FFmpeg, the overlay's own "
    "drawing of the frame's cue into a buffer of the software's geometry, the frame copied over it. SUBTITLES is "
    "the subtitle file (default: the movie's own, its name with the last letter made 's'): one in the overlay's "
    "form is read as the overlay reads it, any other that subconv reads is converted at the movie's exact frame "
    "rate. Warnings (exit status 1) still make the outputs.";

// False when the tool ends now, with `exit_status`.
bool ParseOptions(int argc, const char* const argv[], CommandLine& line, std::string& out, std::string& err,
                  ExitStatus& exit_status) {
  CLI::App app(kDescription, kTool);
  // These stay text until the parser is done: an empty string then means the option was not given,
  // and a refusal can quote the value as it was typed.
  std::string buffer, at, bits, codepage, frames;
  app.add_flag("--info", line.info, "print what MOVIE holds: size, frame rate, frames, duration, audio tracks");
  app.add_option("-o", line.output, "write the movie as shown: .mkv (lossless), .webm or .mp4, with its audio");
  app.add_option("--stills", line.stills, "write DIR/frame-NNNNNN.png for each frame of --frames");
  app.add_option("--sheet", line.sheet, "write one PNG with each cue's first shown frame, labelled");
  app.add_flag("--play", line.play, "play it in a window");
  app.add_option("--buffer", buffer, "the software's buffer, WxH (default 640x480 when the movie fits, else its size)");
  app.add_option("--at", at, "the movie's top left corner in the buffer, X,Y (default centred)");
  app.add_option("--bits", bits, "the buffer's bits per pixel: 16 or 32 (default 32)");
  app.add_option("--probe", line.probe,
                 "the probe's record (zamo-probe.txt): --buffer, --at and --bits of MOVIE as the software played it, "
                 "each unless given, and the cues it never had a copy call for");
  app.add_option("--font", line.pipeline.font, "the overlay's font (default subfont.ttf in the working directory)");
  app.add_option("--codepage", codepage,
                 "the font's code page, which a converted SUBTITLES is written in (default: the one the font "
                 "records, else iso-8859-1)");
  app.add_option("--frames", frames, "the frames for --stills, e.g. 30,45,100-110 (default all)");
  app.add_option("MOVIE", line.pipeline.movie, "the movie")->required();
  app.add_option("SUBTITLES", line.pipeline.subtitles, "the subtitle file: the overlay's, or one subconv converts");
  if (!ParseCommandLine(app, argc, argv, out, err, exit_status)) return false;
  // Each return of false below is a refusal, so the status is set once here. A return of true
  // leaves it at kExitFailed too, which does no harm: RunZamopreview reads it only after false.
  exit_status = kExitFailed;
  PipelineOptions& p = line.pipeline;
  line.buffer_given = !buffer.empty();
  line.bits_given = !bits.empty();
  if (!buffer.empty() && !ParseSize(buffer, p.buffer_width, p.buffer_height))
    return Refuse(err, "--buffer " + buffer + ": not a size WxH such as 640x480");
  if (!at.empty()) {
    if (!ParsePosition(at, p.at_x, p.at_y)) return Refuse(err, "--at " + at + ": not a position X,Y such as 0,60");
    p.at_given = true;
    // Needs --buffer parsed first, and is skipped when no width is known. Only the corner is
    // tested, not whether the movie fits: in a 640x480 buffer 639,479 passes and 640,0 is refused.
    // The cast makes a negative coordinate a huge one, which fails the same test.
    if (p.buffer_width && (uint32_t(p.at_x) >= p.buffer_width || uint32_t(p.at_y) >= p.buffer_height))
      return Refuse(err, "--at " + at + ": outside the " + buffer + " buffer");
  }
  if (!bits.empty()) {
    // Compared as text, so only these two spellings pass: "032" is refused.
    if (bits != "16" && bits != "32") return Refuse(err, "--bits " + bits + ": 16 or 32");
    p.bits = bits == "16" ? 16 : 32;
  }
  if (!codepage.empty()) {
    // Stays null without --codepage, which lets ResolveCodePage fall back to the page the font
    // records.
    line.given_page = FindCodePage(codepage.c_str());
    if (!line.given_page) return Refuse(err, "--codepage " + codepage + ": unknown; known are " + CodePageNames());
  }
  line.frames_text = frames;
  if (!frames.empty() && !ParseFrameList(frames, line.frames))
    return Refuse(err, "--frames " + frames + ": not a list of frames such as 30,45,100-110");
  // Comes before the test for an output, since --info needs none. The values of the other options
  // have been checked by now, so a malformed --buffer is refused even with --info.
  if (line.info) {
    if (!p.subtitles.empty()) return Refuse(err, "--info takes no SUBTITLES: it says what the movie holds");
    return true;
  }
  if (line.output.empty() && line.stills.empty() && line.sheet.empty() && !line.play)
    return Refuse(err, "nothing to make: give -o OUT, --stills DIR, --sheet FILE.png or --play");
  return true;
}

// Three decimals at most, without trailing zeros: 29.97003 becomes "29.970", then "29.97"; 25
// becomes "25.000", then "25.", then "25". The zeros of a whole number such as 100 survive because
// the loop stops at the point, which is dropped only afterwards.
std::string Decimal(double value) {
  char text[32];
  snprintf(text, sizeof text, "%.3f", value);
  std::string shown = text;
  while (shown.back() == '0') shown.pop_back();
  if (shown.back() == '.') shown.pop_back();
  return shown;
}

int PrintInfo(const FileIo& io, const std::string& movie, std::string& out, std::string& err) {
  MovieInfo info;
  std::string error;
  // Nothing has been appended to `out` yet, so a movie that can't be read leaves it as it was. The
  // comma drops Refuse's false and returns the exit status instead.
  if (!ReadMovieInfo(io, movie, info, error)) return Refuse(err, error), kExitFailed;
  out += "size: " + std::to_string(info.width) + "x" + std::to_string(info.height) + "\n";
  // A denominator of 0 means the rate is not known, and dividing by it has to be avoided. A rate
  // of 30000/1001 prints as "30000/1001 (29.97 fps)".
  if (info.rate.denominator)
    out += "frame rate: " + std::to_string(info.rate.numerator) + "/" + std::to_string(info.rate.denominator) + " (" +
           Decimal(double(info.rate.numerator) / double(info.rate.denominator)) + " fps)\n";
  else out += "frame rate: unknown\n";
  out += "frames: " + std::to_string(info.frames) + "\n";
  if (info.uneven_ms)
    out += "frame times: uneven, frame " + std::to_string(info.uneven_frame) + " " +
           Decimal(double(info.uneven_ms) / 1000) + " s from its place at the frame rate\n";
  out += "duration: " + Decimal(double(info.duration_ms) / 1000) + " s\n";
  out += "audio tracks: " + std::to_string(info.audio.size());
  for (size_t i = 0; i < info.audio.size(); ++i) {
    const MovieAudioTrack& track = info.audio[i];
    // The first track opens the parenthesis and later ones follow a semicolon; the line after the
    // loop closes it. With no tracks neither is written, and the line reads "audio tracks: 0".
    out += std::string(i ? "; " : " (") + track.codec + " " + std::to_string(track.sample_rate) + " Hz " +
           std::to_string(track.channels) + (track.channels == 1 ? " channel" : " channels");
  }
  out += info.audio.empty() ? "\n" : ")\n";
  return kExitClean;
}

void DropLibraryLine(void*, int, const char*, va_list) {}

}  // namespace

// Call it after the options are parsed and `p.io` is set, because it reads the font through that.
// A page from --codepage wins over the font's, but the font's is kept in `font_page` either way.
// With neither, `code_page` stays null.
void ResolveCodePage(CommandLine& line) {
  PipelineOptions& p = line.pipeline;
  // A font that can't be read has its refusal where the preview opens it.
  std::string font, unread;
  // The reason for a failed read, left in `unread`, is dropped here and `font_page` is left
  // unchanged.
  if (ReadWholeFile(*p.io, p.font.empty() ? kDefaultFont : p.font, font, unread))
    line.font_page = RecordedCodePageOfFont(font);
  p.code_page = line.given_page ? line.given_page : line.font_page;
  p.font_page = line.font_page;
}

// Appends one whole line to `err` and returns false in every case, so that ParseOptions can refuse
// and return in one statement. Callers with an exit status to return discard the result.
bool Refuse(std::string& err, const std::string& line) {
  err += std::string(kTool) + ": " + line + "\n";
  return false;
}

ExitStatus RunZamopreview(int argc, const char* const argv[], std::string& out, std::string& err, const FileIo& io) {
  // FFmpeg's lines (hundreds for a damaged movie) would come between ours:
  // what it has to say that matters comes back as a result and is said in ours.
  av_log_set_callback(DropLibraryLine);
  // Declared outside the try so that the handler below can still name the movie.
  CommandLine line;
  ExitStatus exit_status = kExitClean;
  try {
    if (!ParseOptions(argc, argv, line, out, err, exit_status)) return exit_status;
    // Must precede ResolveCodePage, which reads through this pointer. It points to the caller's
    // object, which has to outlive the run.
    line.pipeline.io = &io;
    if (line.info) return static_cast<ExitStatus>(PrintInfo(io, line.pipeline.movie, out, err));
    ResolveCodePage(line);
    int probed = kExitClean;
    // Runs before Preview, which gets the same `line`. Only a failure ends the run here; any other
    // status is kept and merged with the preview's.
    if (!line.probe.empty() && (probed = TakeProbeGeometry(line, io, err)) == kExitFailed)
      return static_cast<ExitStatus>(probed);
    const int status = Preview(line, err);
    // A failed preview decides the status alone. Otherwise the higher of the two counts: a probe
    // that ended with 1 before a clean preview (0) gives 1.
    return static_cast<ExitStatus>(status == kExitFailed ? status : std::max(status, probed));
  } catch (const std::bad_alloc&) {
    // The movie's name is still empty when memory ran out before the parser stored it, so the
    // message then speaks of the command line.
    Refuse(err, line.pipeline.movie.empty() ? "not enough memory to read the command line"
                                            : line.pipeline.movie + ": not enough memory to preview it");
    return kExitFailed;
  }
}

}  // namespace zamo::zamopreview
