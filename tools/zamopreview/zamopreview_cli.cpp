// zamopreview's command line: the options, the outputs checked, the run.
extern "C" {
#include <libavutil/log.h>
}

#include <math.h>
#include <stdarg.h>
#include <stdio.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "sheet_pages.h"
#include "tools/common/cli/cli.h"
#include "tools/common/io/file_platform.h"
#include "tools/common/io/output_file.h"
#include "tools/common/movie/movie_reader.h"
#include "tools/common/png/destination_png.h"
#include "warnings.h"
#include "zamopreview.h"
#include "zamopreview_internal.h"

namespace zamo::zamopreview {
namespace {

const char kTool[] = "zamopreview";
const char kDescription[] =
    "Shows MOVIE as the software shows it with its subtitles: each frame decoded by FFmpeg, the overlay's own "
    "drawing of the frame's cue into a buffer of the software's geometry, the frame copied over it. SUBTITLES is "
    "the subtitle file (default: the movie's own, its name with the last letter made 's'): one in the overlay's "
    "form is read as the overlay reads it, any other that subconv reads is converted at the movie's exact frame "
    "rate. Warnings (exit status 1) still make the outputs.";

struct CommandLine {
  bool info = false;
  PipelineOptions pipeline = DefaultPipelineOptions();
  std::string output, stills, sheet;
  bool play = false;
  std::vector<FrameRange> frames;
  std::string frames_text;  // --frames as given
};

bool Refuse(std::string& err, const std::string& line) {
  err += std::string(kTool) + ": " + line + "\n";
  return false;
}

// False when the tool ends now, with `exit_status`.
bool ParseOptions(int argc, const char* const argv[], CommandLine& line, std::string& out, std::string& err,
                  ExitStatus& exit_status) {
  CLI::App app(kDescription, kTool);
  std::string buffer, at, bits, codepage, frames;
  app.add_flag("--info", line.info, "print what MOVIE holds: size, frame rate, frames, duration, audio tracks");
  app.add_option("-o", line.output, "write the movie as shown: .mkv (lossless), .webm or .mp4, with its audio");
  app.add_option("--stills", line.stills, "write DIR/frame-NNNNNN.png for each frame of --frames");
  app.add_option("--sheet", line.sheet, "write one PNG with each cue's first shown frame, labelled");
  app.add_flag("--play", line.play, "play it in a window");
  app.add_option("--buffer", buffer, "the software's buffer, WxH (default 640x480 when the movie fits, else its size)");
  app.add_option("--at", at, "the movie's top left corner in the buffer, X,Y (default centred)");
  app.add_option("--bits", bits, "the buffer's bits per pixel: 16 or 32 (default 32)");
  app.add_option("--font", line.pipeline.font, "the overlay's font (default subfont.ttf in the working directory)");
  app.add_option("--codepage", codepage,
                 "the font's code page, which a converted SUBTITLES is written in (default iso-8859-1)");
  app.add_option("--frames", frames, "the frames for --stills, e.g. 30,45,100-110 (default all)");
  app.add_option("MOVIE", line.pipeline.movie, "the movie")->required();
  app.add_option("SUBTITLES", line.pipeline.subtitles, "the subtitle file: the overlay's, or one subconv converts");
  if (!ParseCommandLine(app, argc, argv, out, err, exit_status)) return false;
  exit_status = kExitFailed;
  PipelineOptions& p = line.pipeline;
  if (!buffer.empty() && !ParseSize(buffer, p.buffer_width, p.buffer_height))
    return Refuse(err, "--buffer " + buffer + ": not a size WxH such as 640x480");
  if (!at.empty()) {
    if (!ParsePosition(at, p.at_x, p.at_y)) return Refuse(err, "--at " + at + ": not a position X,Y such as 0,60");
    p.at_given = true;
    if (p.buffer_width && (uint32_t(p.at_x) >= p.buffer_width || uint32_t(p.at_y) >= p.buffer_height))
      return Refuse(err, "--at " + at + ": outside the " + buffer + " buffer");
  }
  if (!bits.empty()) {
    if (bits != "16" && bits != "32") return Refuse(err, "--bits " + bits + ": 16 or 32");
    p.bits = bits == "16" ? 16 : 32;
  }
  if (!codepage.empty()) {
    p.code_page = FindCodePage(codepage.c_str());
    if (!p.code_page) return Refuse(err, "--codepage " + codepage + ": unknown; known are " + CodePageNames());
  }
  line.frames_text = frames;
  if (!frames.empty() && !ParseFrameList(frames, line.frames))
    return Refuse(err, "--frames " + frames + ": not a list of frames such as 30,45,100-110");
  if (line.info) {
    if (!p.subtitles.empty()) return Refuse(err, "--info takes no SUBTITLES: it says what the movie holds");
    return true;
  }
  if (line.output.empty() && line.stills.empty() && line.sheet.empty() && !line.play)
    return Refuse(err, "nothing to make: give -o OUT, --stills DIR, --sheet FILE.png or --play");
  return true;
}

std::string Decimal(double value) {
  char text[32];
  snprintf(text, sizeof text, "%.3f", value);
  std::string shown = text;
  while (shown.back() == '0') shown.pop_back();
  if (shown.back() == '.') shown.pop_back();
  return shown;
}

int PrintInfo(const std::string& movie, std::string& out, std::string& err) {
  MovieInfo info;
  std::string error;
  if (!ReadMovieInfo(movie, info, error)) return Refuse(err, error), kExitFailed;
  out += "size: " + std::to_string(info.width) + "x" + std::to_string(info.height) + "\n";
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
    out += std::string(i ? "; " : " (") + track.codec + " " + std::to_string(track.sample_rate) + " Hz " +
           std::to_string(track.channels) + (track.channels == 1 ? " channel" : " channels");
  }
  out += info.audio.empty() ? "\n" : ")\n";
  return kExitClean;
}

// Every input of the run, which no output may overwrite.
std::vector<std::string> Inputs(const CommandLine& line) {
  std::vector<std::string> inputs = {line.pipeline.movie};
  if (!line.pipeline.subtitles.empty()) {
    inputs.push_back(line.pipeline.subtitles);
  } else {
    inputs.push_back(OwnSubtitlePath(line.pipeline.movie));
  }
  inputs.push_back(line.pipeline.font.empty() ? "subfont.ttf" : line.pipeline.font);
  return inputs;
}

// The outputs refused before a frame is decoded.
bool CheckOutputs(const CommandLine& line, std::string& err) {
  const std::vector<std::string> inputs = Inputs(line);
  std::string error;
  if (!line.output.empty()) {
    if (MovieKindOf(line.output) == kMovieNone)
      return Refuse(err, "-o " + line.output + ": the extension chooses the movie: .mkv, .webm or .mp4");
    if (!CheckOutputTarget(line.output, inputs, error)) return Refuse(err, error);
  }
  if (!line.sheet.empty() && !CheckOutputTarget(line.sheet, inputs, error)) return Refuse(err, error);
  if (!CheckOutputNames(line.output, line.sheet, line.stills, inputs, error)) return Refuse(err, error);
  // The stills' directory is made as subconv --out-dir makes its own: when
  // the first still goes into it, so that a run that fails first leaves none.
  if (!line.stills.empty() && !CheckOutputDirectory(line.stills, error)) return Refuse(err, "--stills " + error);
  return true;
}

// The pipeline's audio sink for -o: each piece written as it is decoded.
bool WriteAudioPiece(void* writer, const int16_t* samples, size_t frames, std::string& error) {
  return WriteMovieAudio(static_cast<MovieWriter*>(writer), samples, frames, error);
}

// --sheet: the tiles of the page being filled, each page written as it fills.
struct Sheet {
  std::vector<bool> shown;  // cue i - 1 shown
  std::vector<uint32_t> lines;
  std::vector<SheetTile> tiles;
  uint32_t pages;  // written
};

struct Run {
  const CommandLine& line;
  PreviewPipeline* pipeline;
  MovieWriter* writer;
  Sheet sheet;
  int64_t last_still;  // the last frame --stills wants; 0: every one
};

SheetTile TileOf(const Run& run, uint32_t cue) {
  SheetTile tile{cue, cue < run.sheet.lines.size() ? run.sheet.lines[cue] : 0, 0, 0, 0, {}};
  PipelineCueFrames(run.pipeline, cue, tile.start_frame, tile.end_frame);
  return tile;
}

bool WriteSheetPage(Run& run, std::string& error) {
  uint32_t width = 0, height = 0;
  const std::vector<uint8_t> rgb = DrawSheet(PipelineGeometryOf(run.pipeline), run.sheet.tiles, width, height);
  run.sheet.tiles.clear();
  return WritePng(SheetPagePath(run.line.sheet, ++run.sheet.pages), rgb, width, height, Inputs(run.line), error);
}

bool TakeFrame(Run& run, std::string& error) {
  PreviewPipeline* p = run.pipeline;
  const PipelineGeometry g = PipelineGeometryOf(p);
  const int64_t frame = PipelineFrame(p);
  if (run.writer && !WriteMovieFrame(run.writer, PipelineBuffer(p), error)) return false;
  if (!run.line.stills.empty() && InFrameList(run.line.frames, frame)) {
    if (!MakeOutputDirectory(run.line.stills, error)) {
      error = "--stills " + error;
      return false;
    }
    if (!WritePng(StillPath(run.line.stills, frame),
                  DestinationToRgb(PipelineBuffer(p), g.width, g.height, g.pitch, g.bits / 8), g.width, g.height,
                  Inputs(run.line), error))
      return false;
  }
  const uint32_t cue = PipelineCue(p);
  if (!run.line.sheet.empty() && cue >= 1 && cue <= run.sheet.shown.size() && !run.sheet.shown[cue - 1]) {
    run.sheet.shown[cue - 1] = true;
    SheetTile tile = TileOf(run, cue);
    tile.shown_frame = frame;
    tile.rgb = MakeThumbnail(g, PipelineBuffer(p));
    run.sheet.tiles.push_back(std::move(tile));
    if (run.sheet.tiles.size() == kSheetPageTiles) return WriteSheetPage(run, error);
  }
  return true;
}

// "4, 7-9, 12" of the numbers, ascending.
std::string NumberList(const std::vector<uint32_t>& numbers) {
  std::string text;
  for (size_t i = 0; i < numbers.size();) {
    size_t last = i;
    while (last + 1 < numbers.size() && numbers[last + 1] == numbers[last] + 1) ++last;
    text += (text.empty() ? "" : ", ") + std::to_string(numbers[i]);
    if (last > i) text += "-" + std::to_string(numbers[last]);
    i = last + 1;
  }
  return text;
}

// The last pages: the tiles shown and not yet written, then the cues never
// shown, a tile each when they fit on a page, and one line naming them.
bool FinishSheet(Run& run, std::string& err, std::string& error) {
  std::vector<uint32_t> never;
  for (uint32_t cue = 1; cue <= run.sheet.shown.size(); ++cue)
    if (!run.sheet.shown[cue - 1]) never.push_back(cue);
  const bool tiled = never.size() <= kSheetPageTiles;
  if (tiled) {
    for (uint32_t cue : never) {
      run.sheet.tiles.push_back(TileOf(run, cue));
      if (run.sheet.tiles.size() == kSheetPageTiles && !WriteSheetPage(run, error)) return false;
    }
  }
  if (!run.sheet.tiles.empty() && !WriteSheetPage(run, error)) return false;
  if (never.empty()) return true;
  const std::string count = std::to_string(never.size()) + (never.size() == 1 ? " cue" : " cues");
  err += run.line.sheet + ": " + count + " never shown (" + NumberList(never) + "): " +
         (tiled ? "empty tiles on " + SheetPagePath(run.line.sheet, run.sheet.pages)
                : "no tiles, as more than " + std::to_string(kSheetPageTiles) + " would not fit on one page") +
         "\n";
  return true;
}

// The warnings of what the run met: a damaged frame, --frames past the end.
int RunWarnings(const Run& run, std::string& err) {
  const std::string& movie = run.line.pipeline.movie;
  int status = kExitClean;
  const std::vector<int64_t> damaged = PipelineDamagedFrames(run.pipeline);
  if (!damaged.empty()) {
    std::vector<uint32_t> numbers(damaged.begin(), damaged.end());
    err += movie + ": warning: " + (damaged.size() == 1 ? "frame " : "frames ") + NumberList(numbers) +
           " can't be decoded: " + (damaged.size() == 1 ? "it" : "each") +
           " repeats the last frame that did, so the later frames keep their numbers\n";
    status = kExitFindings;
  }
  int64_t asked = 0;
  for (const FrameRange& range : run.line.frames) asked = std::max(asked, range.last);
  const int64_t last = PipelineFrame(run.pipeline);
  if (!run.line.stills.empty() && asked > last) {
    err += movie + ": warning: --frames " + run.line.frames_text + " goes past the movie's last frame " +
           std::to_string(last) + ": no still after it\n";
    status = kExitFindings;
  }
  return status;
}

// The warnings and a conversion's report, said before any output is made,
// for the movie the reader read as `info`. Returns the run's status so far;
// kExitFailed with one line in `err` when no preview can be made of the
// movie or its subtitles.
int CheckPreview(const CommandLine& line, const MovieInfo& info, PreviewCues* cues, std::string& err) {
  const PreviewMovie movie = PreviewMovieOf(line.pipeline.movie, info);
  PipelineGeometry geometry;
  std::string error;
  if (!MakeGeometry(line.pipeline, movie.width, movie.height, geometry, error)) return Refuse(err, error), kExitFailed;
  geometry.rate_numerator = int32_t(movie.rate.numerator);
  geometry.rate_denominator = int32_t(movie.rate.denominator);
  if (!line.output.empty() && !CheckMovieSize(line.output, MovieKindOf(line.output), geometry, error))
    return Refuse(err, error), kExitFailed;
  const PreviewGeometry shown = {geometry.width, geometry.height, geometry.bits, geometry.movie_x, geometry.movie_y};
  return CheckPreviewSubtitles(movie, shown, RunSubtitleInput(line.pipeline), cues,
                               [&err](const std::string& lines) { err += lines; });
}

// The audio left out of what the pipeline makes, said once.
int AudioWarning(const PreviewPipeline* p, const std::string& movie, std::string& err) {
  if (PipelineAudioFault(p).empty()) return kExitClean;
  err += movie + ": warning: " + PipelineAudioFault(p) + "; the preview is made without sound\n";
  return kExitFindings;
}

int Preview(CommandLine& line, std::string& err) {
  if (!CheckOutputs(line, err)) return kExitFailed;
  // The movie is read once for the run: its warnings and every pipeline take these facts.
  MovieInfo info;
  std::string error;
  if (!ReadMovieInfo(line.pipeline.movie, info, error)) return Refuse(err, error), kExitFailed;
  line.pipeline.movie_info = &info;
  PreviewCues cues;
  int checked = CheckPreview(line, info, &cues, err);
  if (checked == kExitFailed) return checked;
  if (line.play) {
    // The warnings are read before the window opens, not when it closes.
    fputs(err.c_str(), stderr);
    err.clear();
    const int status = PlayPreview(line.pipeline, error);
    if (status == kExitFailed) return Refuse(err, error), status;
    checked = std::max(checked, status);
    if (line.output.empty() && line.stills.empty() && line.sheet.empty()) return checked;
  }
  const MovieKind kind = line.output.empty() ? kMovieNone : MovieKindOf(line.output);
  line.pipeline.audio = kind != kMovieNone;
  line.pipeline.audio_rate = AudioRateFor(kind, 0);
  PreviewPipeline* p = OpenPipeline(line.pipeline, error);
  if (!p) return Refuse(err, error), kExitFailed;
  // Said by the window already when it played.
  if (!line.play) checked = std::max(checked, AudioWarning(p, line.pipeline.movie, err));
  Run run{line, p, nullptr, {}, 0};
  if (line.output.empty() && line.sheet.empty() && !line.frames.empty())
    for (const FrameRange& range : line.frames) run.last_still = std::max(run.last_still, range.last);
  if (!line.sheet.empty()) {
    run.sheet.shown.assign(PipelineCueCount(p), false);
    run.sheet.lines = RunCueLines(p);
  }
  if (!line.sheet.empty() && run.sheet.shown.empty()) {
    ClosePipeline(p);
    return Refuse(err, line.sheet + " cannot be written: the subtitles hold no cue"), kExitFailed;
  }
  bool ok = true;
  if (kind != kMovieNone) {
    uint32_t rate = PipelineAudioRate(p);
    run.writer =
        OpenMovieWriter(line.output, kind, PipelineGeometryOf(p), rate, PipelineAudioChannels(p), Inputs(line), error);
    ok = run.writer != nullptr;
    if (ok) SetPipelineAudioSink(p, WriteAudioPiece, run.writer);
  }
  while (ok && (run.last_still == 0 || PipelineFrame(p) < run.last_still) && NextFrame(p)) ok = TakeFrame(run, error);
  if (ok && !PipelineError(p).empty()) {
    error = PipelineError(p);
    ok = false;
  }
  // A file none of whose frames decode makes no movie: an earlier OUT stays
  // as it was. A damaged frame repeats the last good one, so a movie read
  // whole whose every frame is a repeat had none.
  const bool read_whole = run.last_still == 0;
  if (ok && (PipelineFrame(p) == 0 || (read_whole && PipelineFrame(p) == int64_t(PipelineDamagedFrames(p).size())))) {
    error = line.pipeline.movie + kHoldsNoVideoFrames;
    ok = false;
  }
  // The decoded frames ran out before the file's count: the cues past them
  // are never shown either.
  if (ok && run.last_still == 0 && uint64_t(PipelineFrame(p)) < uint64_t(info.frames))
    checked = std::max(checked, WarnOfFramesDecoded(PreviewMovieOf(line.pipeline.movie, info), PipelineFrame(p), cues,
                                                    [&err](const std::string& lines) { err += lines; }));
  if (ok && run.writer) ok = FinishMovie(run.writer, error);
  if (ok && !line.sheet.empty()) ok = FinishSheet(run, err, error);
  if (ok) checked = std::max(checked, RunWarnings(run, err));
  CloseMovieWriter(run.writer);
  ClosePipeline(p);
  if (!ok) return Refuse(err, error), kExitFailed;
  return checked;
}

void DropLibraryLine(void*, int, const char*, va_list) {}

}  // namespace

ExitStatus RunZamopreview(int argc, const char* const argv[], std::string& out, std::string& err) {
  // FFmpeg's lines (hundreds for a damaged movie) would come between ours:
  // what it has to say that matters comes back as a result and is said in ours.
  av_log_set_callback(DropLibraryLine);
  CommandLine line;
  ExitStatus exit_status = kExitClean;
  try {
    if (!ParseOptions(argc, argv, line, out, err, exit_status)) return exit_status;
    if (line.info) return static_cast<ExitStatus>(PrintInfo(line.pipeline.movie, out, err));
    return static_cast<ExitStatus>(Preview(line, err));
  } catch (const std::bad_alloc&) {
    Refuse(err, line.pipeline.movie.empty() ? "not enough memory to read the command line"
                                            : line.pipeline.movie + ": not enough memory to preview it");
    return kExitFailed;
  }
}

}  // namespace zamo::zamopreview
