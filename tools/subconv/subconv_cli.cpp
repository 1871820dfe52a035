// subconv's command line: its options, the input read and the output written.
#include <math.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "subconv.h"
#include "tools/common/cli/cli.h"
#include "tools/common/io/file_platform.h"
#include "tools/common/io/output_file.h"
#include "tools/common/io/read_file.h"
#include "tools/common/movie/movie_reader.h"
#include "tools/common/text/case_folding.h"
#include "tools/common/text/input_pages.h"
#include "tools/common/text/string_format.h"

namespace zamo::subconv {
namespace {

void AddLine(const MessageSink& messages, const std::string& line) { messages(line + "\n"); }

const char kDescription[] =
    "Makes an overlay-ready subtitle file OUT from IN, a subtitle file in any of SubRip, WebVTT, ASS, SSA, MPL2, "
    "SubViewer 2 and TMPlayer (whose times need --fps) or the frame-based {start}{end}text form, recognised by "
    "content; read in UTF-8 with or without a byte-order mark, UTF-16 or UTF-32, LE or BE, with one, or a code "
    "page (8-bit, or one of the multi-byte pages that --input-codepage lists). With --out-dir DIR it converts "
    "every IN named, each to DIR/<its name>.bis: subconv [options] --out-dir DIR IN...";

// The extension every output takes in --out-dir.
const char kOutputExtension[] = ".bis";

struct CommandLine {
  ConvertOptions options;
  std::vector<std::string> inputs;  // IN, or with --out-dir every IN
  std::string out;                  // OUT; empty with --out-dir
  std::string out_dir;              // --out-dir
  std::string fps_of;               // --fps-of: the movie whose frame rate is taken; empty: none
};

// One file to convert, and where to.
struct Job {
  std::string in, out;
};

bool ParseRate(const char* option, const std::string& value, FrameRate& rate, const MessageSink& messages) {
  if (value.empty() || ParseFrameRate(value, rate)) return true;
  AddLine(messages, std::string("subconv: ") + option + " " + value + " is no frame rate (25, 23.976 or 30000/1001)");
  return false;
}

// An input page may also be one the tools only read (input_pages.h).
bool FindPage(const std::string& name, bool input, const CodePage*& page, const MessageSink& messages) {
  page = input ? FindInputCodePage(name.c_str()) : FindCodePage(name.c_str());
  if (!page)
    AddLine(messages,
            "subconv: unknown code page " + name + "; known: " + (input ? InputCodePageNames() : CodePageNames()));
  return page != nullptr;
}

// False when the tool ends now, with `exit_status`: after --help or
// --version, or on a fault of the command line, which it reports.
bool ParseOptions(int argc, const char* const argv[], CommandLine& line, std::string& out, const MessageSink& messages,
                  ExitStatus& exit_status) {
  CLI::App app(kDescription, "subconv");
  std::string fps, input_fps, output_page = "iso-8859-1", input_page;
  app.add_option("--fps", fps, "the movie's frame rate: 25, 23.976 or 30000/1001; frame-based IN is re-timed to it");
  app.add_option("--input-fps", input_fps, "the frame rate of a frame-based IN that has no frame-rate line");
  app.add_option("--codepage", output_page, "the code page OUT is written in (default iso-8859-1)");
  app.add_option("--input-codepage", input_page, "how IN is read when it is not UTF (default: detected)");
  app.add_option("--fps-of", line.fps_of, "the movie whose frame rate --fps takes, exactly (instead of --fps)");
  bool all = false;
  app.add_flag("--all", all, "list every change, not the first three of each kind");
  CLI::Option* out_dir =
      app.add_option(
             "--out-dir", line.out_dir,
             "write each IN to DIR/<its name with its extension replaced by .bis>, making DIR (not its parents) "
             "if it is missing; every file named is then an IN")
          ->type_name("DIR");
  // CLI11 gives every file named to IN: which of them is OUT depends on --out-dir.
  app.add_option("IN", line.inputs, "the subtitle file to convert; with --out-dir, every one")->required();
  std::string unused_out;
  app.add_option("OUT", unused_out, "the overlay's subtitle file to write (without --out-dir)");
  std::string err;
  const bool go_on = ParseCommandLine(app, argc, argv, out, err, exit_status);
  if (!err.empty()) messages(err);
  if (!go_on) return false;
  line.options = {{0, 0}, nullptr, nullptr, {0, 0}, all};
  exit_status = kExitFailed;
  if (!fps.empty() && !line.fps_of.empty()) {
    AddLine(messages, "subconv: --fps and --fps-of both give the frame rate; give one of them");
    return false;
  }
  if (out_dir->count() && line.out_dir.empty()) {
    AddLine(messages, "subconv: --out-dir names no directory; see subconv --help");
    return false;
  }
  if (line.out_dir.empty()) {
    if (line.inputs.size() != 2) {
      AddLine(messages, line.inputs.size() < 2 ? "subconv: OUT is required; see subconv --help"
                                               : "subconv: IN OUT names two files; to convert more, write them to a "
                                                 "directory with --out-dir DIR; see subconv --help");
      return false;
    }
    line.out = line.inputs.back();
    line.inputs.pop_back();
  }
  return ParseRate("--fps", fps, line.options.fps, messages) &&
         ParseRate("--input-fps", input_fps, line.options.input_fps, messages) &&
         FindPage(output_page, false, line.options.output_page, messages) &&
         (input_page.empty() || FindPage(input_page, true, line.options.input_page, messages));
}

// The frame rate of the movie --fps-of names, as --fps. False, with one
// line naming the movie, when it can't be read or has no rate. `uneven`
// true when its frames are not evenly spaced, which a line says: its
// times become frames only approximately.
bool TakeMovieRate(const FileIo& io, const std::string& path, FrameRate& rate, bool& uneven,
                   const MessageSink& messages) {
  MovieInfo movie;
  std::string error;
  if (!ReadMovieInfo(io, path, movie, error)) {
    AddLine(messages, "subconv: --fps-of: " + error);
    return false;
  }
  if (!movie.rate.denominator) {
    AddLine(messages, "subconv: --fps-of: " + path + ": the movie gives no frame rate; give it with --fps");
    return false;
  }
  rate = movie.rate;
  // To the thousandth of a frame a second, as a player shows it: 23.976, 15.
  std::string fps = StringFormat("%.3f", FramesPerSecond(rate));
  while (fps.back() == '0') fps.pop_back();
  if (fps.back() == '.') fps.pop_back();
  AddLine(messages, StringFormat("frame rate %lld/%lld (%s fps) from ", static_cast<long long>(rate.numerator),
                                 static_cast<long long>(rate.denominator), fps.c_str()) +
                        path);
  uneven = movie.uneven_ms != 0;
  if (uneven) {
    const double seconds = double(movie.uneven_ms) / 1000;
    AddLine(messages, path + StringFormat(": the movie's frames are not evenly spaced (frame %lld comes %.3f s from "
                                          "its place at %s fps), so the times become frames only approximately: up "
                                          "to %lld frames (%.3f s) off",
                                          static_cast<long long>(movie.uneven_frame), seconds, fps.c_str(),
                                          static_cast<long long>(llround(seconds * FramesPerSecond(rate))), seconds));
  }
  return true;
}

// DIR/<IN's last name, its extension from its last dot replaced by .bis>; a
// dot that begins the name starts no extension.
std::string OutputIn(const std::string& dir, const std::string& input) {
  const size_t name_start = input.find_last_of(kPathSeparators);
  std::string name = name_start == std::string::npos ? input : input.substr(name_start + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  // "C:" + "a.bis" is a.bis in C:'s current directory, as the user meant.
  const bool ends_in_separator = strchr(kPathSeparators, dir.back()) != nullptr;
  return dir + (ends_in_separator ? "" : "/") + name + kOutputExtension;
}

std::vector<Job> Jobs(const CommandLine& line) {
  std::vector<Job> jobs;
  if (line.out_dir.empty()) return {{line.inputs[0], line.out}};
  for (const std::string& in : line.inputs) jobs.push_back({in, OutputIn(line.out_dir, in)});
  return jobs;
}

// Every file the run reads, which no output may overwrite: each IN, and the
// movie of --fps-of.
std::vector<std::string> Inputs(const CommandLine& line) {
  std::vector<std::string> inputs = line.inputs;
  if (!line.fps_of.empty()) inputs.push_back(line.fps_of);
  return inputs;
}

// Every output that would be refused, each on a line of its own; false when
// there was one. Two inputs of one output name would have the second
// overwrite the first. Names that differ in letter case alone name one file
// on Windows, in any script; a set converted elsewhere must copy there too,
// so they are compared so on every platform.
bool CheckOutputs(const std::vector<Job>& jobs, const std::vector<std::string>& inputs, const MessageSink& messages) {
  bool ok = true;
  std::map<std::string, size_t> first_of;  // by folded output name, the job that takes it first
  for (size_t i = 0; i < jobs.size(); ++i) {
    // A pattern that matched nothing makes no output ("*.bis"); it is said
    // in its turn.
    if (PlatformIsUnmatchedPattern(jobs[i].in.c_str())) continue;
    const auto [taken, fresh] = first_of.insert({FoldCase(jobs[i].out), i});
    std::string error;
    if (!fresh) {
      AddLine(messages, "subconv: " + jobs[taken->second].in + " and " + jobs[i].in + " would both be written as " +
                            jobs[i].out + "; nothing written");
      ok = false;
    } else if (!CheckOutputTarget(jobs[i].out, inputs, error)) {
      AddLine(messages, "subconv: " + error);
      ok = false;
    }
  }
  return ok;
}

// `out_dir` (empty: none) is made when the first output goes into it.
ConvertStatus ConvertOne(const FileIo& io, const Job& job, const ConvertOptions& options,
                         const std::vector<std::string>& inputs, const std::string& out_dir,
                         const MessageSink& messages) {
  try {
    std::string input, error;
    if (!ReadWholeFile(io, job.in, input, error)) {
      AddLine(messages, "subconv: " + error);
      return kConvertFailed;
    }
    std::string output;
    const ConvertStatus status = ConvertSubtitles(std::move(input), options, output, messages);
    if (status == kConvertFailed) return status;
    if ((!out_dir.empty() && !MakeOutputDirectory(out_dir, error)) ||
        !WriteOutputFile(io, job.out, output, inputs, error)) {
      AddLine(messages, "subconv: " + error);
      return kConvertFailed;
    }
    return status;
  } catch (const std::bad_alloc&) {
    // The report so far stays; the one line says what ended it.
    AddLine(messages, "subconv: " + job.in + ": not enough memory to convert it");
    return kConvertFailed;
  }
}

ConvertStatus Convert(const FileIo& io, CommandLine& line, const MessageSink& messages) {
  const std::vector<Job> jobs = Jobs(line);
  const std::vector<std::string> inputs = Inputs(line);
  // An output that would be refused is refused before any input is read, so
  // the refusals are the run's only lines; DIR is made only once a file goes
  // into it, so a run that writes none leaves none.
  std::string error;
  if (!line.out_dir.empty() && !CheckOutputDirectory(line.out_dir, error)) {
    AddLine(messages, "subconv: " + error);
    return kConvertFailed;
  }
  if (!CheckOutputs(jobs, inputs, messages)) return kConvertFailed;
  bool uneven = false;
  if (!line.fps_of.empty() && !TakeMovieRate(io, line.fps_of, line.options.fps, uneven, messages))
    return kConvertFailed;
  // Times converted only approximately are a finding of every file.
  ConvertStatus worst = uneven ? kConvertedWithLosses : kConverted;
  for (const Job& job : jobs) {
    if (PlatformIsUnmatchedPattern(job.in.c_str())) {
      AddLine(messages, "subconv: " + job.in + " matches no file");
      worst = kConvertFailed;
      continue;
    }
    if (!line.out_dir.empty()) AddLine(messages, job.in + " -> " + job.out + ":");
    worst = std::max(worst, ConvertOne(io, job, line.options, inputs, line.out_dir, messages));
  }
  return worst;
}

}  // namespace

ExitStatus RunSubconv(int argc, const char* const argv[], std::string& out, const MessageSink& err, const FileIo& io) {
  CommandLine line;
  ExitStatus exit_status = kExitClean;
  try {
    if (!ParseOptions(argc, argv, line, out, err, exit_status)) return exit_status;
    // Each conversion status is the exit status of its value.
    return static_cast<ExitStatus>(Convert(io, line, err));
  } catch (const std::bad_alloc&) {
    // A file's conversion says which file ran out; this is before any.
    AddLine(err, "subconv: not enough memory to read the command line");
    return kExitFailed;
  }
}

ExitStatus RunSubconv(int argc, const char* const argv[], std::string& out, std::string& err, const FileIo& io) {
  return RunSubconv(
      argc, argv, out, [&err](const std::string& lines) { err += lines; }, io);
}

}  // namespace zamo::subconv
