// subconv's command line: its options, the input read and the output written.
#include <math.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "overlay/overlay.h"
#include "subconv.h"
#include "tools/common/cli/cli.h"
#include "tools/common/font/font_code_page.h"
#include "tools/common/io/file_platform.h"
#include "tools/common/io/find_file.h"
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
    "every IN named, each to DIR/<its name>.bis: subconv [options] --out-dir DIR IN...; with --beside DIR each "
    "IN becomes the subtitle file of its movie in DIR, at that movie's frame rate: subconv [options] --beside DIR "
    "IN...";

// The extension every output takes in --out-dir.
const char kOutputExtension[] = ".bis";
// The extension of the video library's movies: what --beside finds in DIR,
// and what no IN may be.
const char kMovieExtension[] = ".bik";

struct CommandLine {
  ConvertOptions options;
  std::vector<std::string> inputs;  // IN, or with --out-dir or --beside every IN
  std::string out;                  // OUT; empty with --out-dir or --beside
  std::string out_dir;              // --out-dir
  std::string beside;               // --beside: the movies' directory; empty: none
  std::string fps_of;               // --fps-of: the movie whose frame rate is taken; empty: none
  std::string font;                 // --font: the font whose page is --codepage's default; empty: none
  const CodePage* given_page;       // --codepage; null: not given
};

// One file to convert, and where to; with --beside, the movie whose rate it takes.
struct Job {
  std::string in, out, movie;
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

// The extension of `path`'s last name from its last dot, letter case
// folded; empty where there is none (a dot that begins the name starts none).
std::string FoldedExtension(const std::string& path) {
  const size_t name_start = path.find_last_of(kPathSeparators);
  const size_t name = name_start == std::string::npos ? 0 : name_start + 1;
  const size_t dot = path.rfind('.');
  return dot == std::string::npos || dot <= name ? std::string() : FoldCase(path.substr(dot));
}

// A movie among the inputs is no subtitle file: most often the rest of a
// pattern given to --fps-of ("--fps-of Movies\*.bik" names every movie, of
// which --fps-of takes the first). A movie is the video library's, by its
// extension in any letter case. Each is refused on a line of its own.
bool RefuseMovies(const CommandLine& line, const MessageSink& messages) {
  bool ok = true;
  for (const std::string& in : line.inputs) {
    if (FoldedExtension(in) != kMovieExtension) continue;
    AddLine(messages, "subconv: " + in +
                          (line.beside.empty()
                               ? " is a movie, not a subtitle file: --fps-of takes one movie, whose rate every IN "
                                 "takes (a pattern names every movie it matches); to convert each IN at its own "
                                 "movie's rate, name the movies' directory with --beside DIR; nothing written"
                               : " is a movie, not a subtitle file: --beside DIR finds each IN's movie in DIR, so "
                                 "name the subtitle files alone; nothing written"));
    ok = false;
  }
  return ok;
}

// False when the tool ends now, with `exit_status`: after --help or
// --version, or on a fault of the command line, which it reports.
bool ParseOptions(int argc, const char* const argv[], CommandLine& line, std::string& out, const MessageSink& messages,
                  ExitStatus& exit_status) {
  CLI::App app(kDescription, "subconv");
  std::string fps, input_fps, output_page, input_page;
  app.add_option("--fps", fps, "the movie's frame rate: 25, 23.976 or 30000/1001; frame-based IN is re-timed to it");
  app.add_option("--input-fps", input_fps, "the frame rate of a frame-based IN that has no frame-rate line");
  app.add_option("--codepage", output_page,
                 "the code page OUT is written in (default: the one the --font records, else iso-8859-1)");
  app.add_option("--font", line.font, "the overlay's font: a font made by subfont records its code page")
      ->type_name("FILE");
  app.add_option("--input-codepage", input_page, "how IN is read when it is not UTF (default: detected)");
  app.add_option("--fps-of", line.fps_of, "the movie whose frame rate --fps takes, exactly (instead of --fps)")
      ->type_name("MOVIE");
  bool all = false;
  app.add_flag("--all", all, "list every change, not the first three of each kind");
  CLI::Option* out_dir =
      app.add_option(
             "--out-dir", line.out_dir,
             "write each IN to DIR/<its name with its extension replaced by .bis>, making DIR (not its parents) "
             "if it is missing; every file named is then an IN")
          ->type_name("DIR");
  CLI::Option* beside =
      app.add_option("--beside", line.beside,
                     "write each IN as the subtitle file of its movie in DIR (the one named as IN up to its first "
                     "dot, intro.pl.srt for DIR/intro.bik), at that movie's frame rate; every file named is then "
                     "an IN")
          ->type_name("DIR");
  // CLI11 gives every file named to IN: which of them is OUT depends on --out-dir and --beside.
  app.add_option("IN", line.inputs, "the subtitle file to convert; with --out-dir or --beside, every one")->required();
  std::string unused_out;
  app.add_option("OUT", unused_out, "the overlay's subtitle file to write (without --out-dir or --beside)");
  // A second --fps-of is most often a second movie meant for other files,
  // which --beside does: said so before the parser's own refusal.
  int fps_of_given = 0;
  for (int i = 0; i < argc; ++i)
    fps_of_given += strcmp(argv[i], "--fps-of") == 0 || strncmp(argv[i], "--fps-of=", strlen("--fps-of=")) == 0;
  if (fps_of_given > 1) {
    AddLine(messages, "subconv: --fps-of is given " + std::to_string(fps_of_given) +
                          " times: it names the one movie whose frame rate every IN takes; to take each IN's rate "
                          "from its own movie, use --beside DIR; see subconv --help");
    exit_status = kExitFailed;
    return false;
  }
  std::string err;
  const bool go_on = ParseCommandLine(app, argc, argv, out, err, exit_status);
  if (!err.empty()) messages(err);
  if (!go_on) return false;
  line.options = {{0, 0}, nullptr, nullptr, {0, 0}, all};
  line.given_page = nullptr;
  exit_status = kExitFailed;
  if (!fps.empty() && !line.fps_of.empty()) {
    AddLine(messages, "subconv: --fps and --fps-of both give the frame rate; give one of them");
    return false;
  }
  if (out_dir->count() && line.out_dir.empty()) {
    AddLine(messages, "subconv: --out-dir names no directory; see subconv --help");
    return false;
  }
  if (beside->count()) {
    const char* other = out_dir->count()       ? "--out-dir: each output goes beside its movie"
                        : !line.fps_of.empty() ? "--fps-of: each IN takes its own movie's rate"
                        : !fps.empty()         ? "--fps: each IN takes its own movie's rate"
                                               : nullptr;
    if (other) {
      AddLine(messages, std::string("subconv: --beside takes no ") + other + "; see subconv --help");
      return false;
    }
    if (line.beside.empty()) {
      AddLine(messages, "subconv: --beside names no directory; see subconv --help");
      return false;
    }
  }
  if (line.out_dir.empty() && line.beside.empty()) {
    // Movies among more files than IN OUT are the rest of a pattern, which
    // says more than their count.
    if (line.inputs.size() > 2) {
      CommandLine without_last = line;
      without_last.inputs.pop_back();
      if (!RefuseMovies(without_last, messages)) return false;
    }
    if (line.inputs.size() != 2) {
      AddLine(messages, line.inputs.size() < 2 ? "subconv: OUT is required; see subconv --help"
                                               : "subconv: IN OUT names two files; to convert more, write them to a "
                                                 "directory with --out-dir DIR; see subconv --help");
      return false;
    }
    line.out = line.inputs.back();
    line.inputs.pop_back();
  }
  if (!RefuseMovies(line, messages)) return false;
  return ParseRate("--fps", fps, line.options.fps, messages) &&
         ParseRate("--input-fps", input_fps, line.options.input_fps, messages) &&
         (output_page.empty() || FindPage(output_page, false, line.given_page, messages)) &&
         (input_page.empty() || FindPage(input_page, true, line.options.input_page, messages));
}

// The frame rate of the movie `option` (--fps-of or --beside) gives, as
// --fps. False, with one line naming the option and the movie, when it
// can't be read or has no rate. `uneven`
// true when its frames are not evenly spaced, which a line says: its
// times become frames only approximately.
bool TakeMovieRate(const FileIo& io, const char* option, const std::string& path, FrameRate& rate, bool& uneven,
                   const MessageSink& messages) {
  MovieInfo movie;
  std::string error;
  if (!ReadMovieInfo(io, path, movie, error)) {
    AddLine(messages, std::string("subconv: ") + option + ": " + error);
    return false;
  }
  if (!movie.rate.denominator) {
    AddLine(messages, std::string("subconv: ") + option + ": " + path +
                          ": the movie gives no frame rate; give it with --fps" +
                          (strcmp(option, "--fps-of") == 0 ? "" : ", converting this file on its own"));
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

// IN's name up to its first dot, which names its movie; a dot that begins
// the name is part of it.
std::string MovieNameOf(const std::string& input) {
  const size_t name_start = input.find_last_of(kPathSeparators);
  std::string name = name_start == std::string::npos ? input : input.substr(name_start + 1);
  const size_t dot = name.find('.', 1);
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

// DIR/NAME as a path, DIR ending in a separator or not.
std::string InDirectory(const std::string& dir, const std::string& name) {
  const bool ends_in_separator = strchr(kPathSeparators, dir.back()) != nullptr;
  return dir + (ends_in_separator ? "" : "/") + name;
}

// The subtitle file the overlay opens for `movie`: by its path rule, or the
// file already there whose name differs from it in letter case alone, which
// is the one the overlay opens on Windows.
std::string SubtitleFileOf(const std::string& movie) {
  char path[overlay::kSubtitlePathBytes];
  overlay::MakeSubtitlePath(movie.c_str(), path);
  std::string found;
  return FindFileIgnoringCase(path, found) ? found : std::string(path);
}

// --beside: each IN's movie in DIR and the movie's subtitle file. Every IN
// that can't be given one is refused, each on a line of its own: no movie of
// its name, two (names that differ in letter case alone, which Windows
// can't tell apart), or a movie another IN is for already. False when one
// was.
bool BesideJobs(const CommandLine& line, std::vector<Job>& jobs, const MessageSink& messages) {
  bool ok = true;
  std::map<std::string, size_t> first_of;  // by folded movie name, the job that takes it first
  for (const std::string& in : line.inputs) {
    // A pattern that matched nothing makes no job of its own; it is said in its turn.
    if (PlatformIsUnmatchedPattern(in.c_str())) {
      jobs.push_back({in, std::string(), std::string()});
      continue;
    }
    const std::string wanted = InDirectory(line.beside, MovieNameOf(in) + kMovieExtension);
    const std::vector<std::string> movies = FindFilesIgnoringCase(wanted);
    if (movies.empty()) {
      AddLine(messages, "subconv: --beside " + line.beside + ": no movie " + wanted + " for " + in +
                            " (its movie is named as it is up to its first dot); nothing written");
      ok = false;
      continue;
    }
    if (movies.size() > 1) {
      std::string names;
      for (size_t i = 0; i < movies.size(); ++i)
        names += (i == 0 ? "" : i + 1 == movies.size() ? " and " : ", ") + movies[i];
      AddLine(messages, "subconv: --beside " + line.beside + ": " + in + " could be for " + names +
                            ", whose names differ in letter case alone; rename one; nothing written");
      ok = false;
      continue;
    }
    const auto [taken, fresh] = first_of.insert({FoldCase(movies[0]), jobs.size()});
    if (!fresh) {
      AddLine(messages, "subconv: " + jobs[taken->second].in + " and " + in + " are both for the movie " + movies[0] +
                            ", which has one subtitle file; convert one of them; nothing written");
      ok = false;
      continue;
    }
    jobs.push_back({in, SubtitleFileOf(movies[0]), movies[0]});
  }
  return ok;
}

// The jobs of the command line; false when --beside refused one.
bool Jobs(const CommandLine& line, std::vector<Job>& jobs, const MessageSink& messages) {
  if (!line.beside.empty()) return BesideJobs(line, jobs, messages);
  if (line.out_dir.empty()) {
    jobs.push_back({line.inputs[0], line.out, std::string()});
    return true;
  }
  for (const std::string& in : line.inputs) jobs.push_back({in, OutputIn(line.out_dir, in), std::string()});
  return true;
}

// Every file the run reads, which no output may overwrite: each IN, the
// movie of --fps-of or of each IN, and the font.
std::vector<std::string> Inputs(const CommandLine& line, const std::vector<Job>& jobs) {
  std::vector<std::string> inputs = line.inputs;
  if (!line.fps_of.empty()) inputs.push_back(line.fps_of);
  for (const Job& job : jobs)
    if (!job.movie.empty()) inputs.push_back(job.movie);
  if (!line.font.empty()) inputs.push_back(line.font);
  return inputs;
}

// The page the font at `path` records, in `page` (null: none). False, with
// one line naming --font, when it can't be read or is no font.
bool ReadFontPage(const FileIo& io, const std::string& path, const CodePage*& page, const MessageSink& messages) {
  std::string font, error;
  if (!ReadWholeFile(io, path, font, error)) {
    AddLine(messages, "subconv: --font " + error);
    return false;
  }
  if (!RecordedCodePageOfFontFile(font, page)) {
    AddLine(messages, "subconv: --font " + path + ": not a font FreeType opens");
    return false;
  }
  return true;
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
  std::vector<Job> jobs;
  if (!Jobs(line, jobs, messages)) return kConvertFailed;
  const std::vector<std::string> inputs = Inputs(line, jobs);
  // An output that would be refused is refused before any input is read, so
  // the refusals are the run's only lines; DIR is made only once a file goes
  // into it, so a run that writes none leaves none.
  std::string error;
  if (!line.out_dir.empty() && !CheckOutputDirectory(line.out_dir, error)) {
    AddLine(messages, "subconv: " + error);
    return kConvertFailed;
  }
  if (!CheckOutputs(jobs, inputs, messages)) return kConvertFailed;
  // The font's page is the one its text must be in: the default, and what
  // a --codepage of another page is warned against.
  const CodePage* font_page = nullptr;
  if (!line.font.empty() && !ReadFontPage(io, line.font, font_page, messages)) return kConvertFailed;
  line.options.output_page = ChosenCodePage(line.given_page, font_page);
  const std::string disagreement = CodePageDisagreement(line.font, font_page, line.given_page);
  if (!line.given_page && font_page)
    AddLine(messages, std::string("code page ") + font_page->name + " from " + line.font);
  if (!disagreement.empty()) AddLine(messages, disagreement);
  bool uneven = false;
  if (!line.fps_of.empty() && !TakeMovieRate(io, "--fps-of", line.fps_of, line.options.fps, uneven, messages))
    return kConvertFailed;
  // Times converted only approximately are a finding of every file, as is
  // text written in a page the font doesn't draw.
  ConvertStatus worst = uneven || !disagreement.empty() ? kConvertedWithLosses : kConverted;
  for (const Job& job : jobs) {
    if (PlatformIsUnmatchedPattern(job.in.c_str())) {
      AddLine(messages, "subconv: " + job.in + " matches no file");
      worst = kConvertFailed;
      continue;
    }
    if (!line.out_dir.empty() || !line.beside.empty()) AddLine(messages, job.in + " -> " + job.out + ":");
    ConvertOptions options = line.options;
    if (!job.movie.empty()) {
      bool movie_uneven = false;
      if (!TakeMovieRate(io, "--beside", job.movie, options.fps, movie_uneven, messages)) {
        worst = kConvertFailed;
        continue;
      }
      if (movie_uneven) worst = std::max(worst, kConvertedWithLosses);
    }
    worst = std::max(worst, ConvertOne(io, job, options, inputs, line.out_dir, messages));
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
