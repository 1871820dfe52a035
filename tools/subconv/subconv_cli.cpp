// subconv's command line: its options, the input read and the output written.
#include <new>
#include <string>

#include "cli.h"
#include "input_pages.h"
#include "movie_support.h"
#include "output_file.h"
#include "read_file.h"
#include "string_format.h"
#include "subconv.h"

namespace zamo::subconv {
namespace {

void AddLine(const MessageSink& messages, const std::string& line) { messages(line + "\n"); }

const char kDescription[] =
    "Makes an overlay-ready subtitle file OUT from IN, a subtitle file in any of SubRip, WebVTT, ASS, SSA, MPL2, "
    "SubViewer 2 and TMPlayer (whose times need --fps) or the frame-based {start}{end}text form, recognised by "
    "content; read in UTF-8 with or without a byte-order mark, UTF-16 or UTF-32, LE or BE, with one, or a code "
    "page (8-bit, or one of the multi-byte pages that --input-codepage lists).";

struct CommandLine {
  ConvertOptions options;
  std::string in, out;
  std::string fps_of;  // --fps-of: the movie whose frame rate is taken; empty: none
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
                  int& exit_status) {
  CLI::App app(kDescription, "subconv");
  std::string fps, input_fps, output_page = "iso-8859-1", input_page;
  app.add_option("--fps", fps, "the movie's frame rate: 25, 23.976 or 30000/1001; frame-based IN is re-timed to it");
  app.add_option("--input-fps", input_fps, "the frame rate of a frame-based IN that has no frame-rate line");
  app.add_option("--codepage", output_page, "the code page OUT is written in (default iso-8859-1)");
  app.add_option("--input-codepage", input_page, "how IN is read when it is not UTF (default: detected)");
  // Without the movie reader (a build without FFmpeg) the option is unknown.
  if (MovieReaderBuilt()) {
    app.add_option("--fps-of", line.fps_of, "the movie whose frame rate --fps takes, exactly (instead of --fps)");
  }
  bool all = false;
  app.add_flag("--all", all, "list every change, not the first three of each kind");
  app.add_option("IN", line.in, "the subtitle file to convert")->required();
  app.add_option("OUT", line.out, "the overlay's subtitle file to write")->required();
  std::string err;
  const bool go_on = ParseCommandLine(app, argc, argv, out, err, exit_status);
  if (!err.empty()) messages(err);
  if (!go_on) return false;
  line.options = {{0, 0}, nullptr, nullptr, {0, 0}, all};
  exit_status = kConvertFailed;
  if (!fps.empty() && !line.fps_of.empty()) {
    AddLine(messages, "subconv: --fps and --fps-of both give the frame rate; give one of them");
    return false;
  }
  return ParseRate("--fps", fps, line.options.fps, messages) &&
         ParseRate("--input-fps", input_fps, line.options.input_fps, messages) &&
         FindPage(output_page, false, line.options.output_page, messages) &&
         (input_page.empty() || FindPage(input_page, true, line.options.input_page, messages));
}

// The frame rate of the movie --fps-of names, as --fps. False, with one
// line naming the movie, when it can't be read or has no rate.
bool TakeMovieRate(const std::string& path, FrameRate& rate, const MessageSink& messages) {
  MovieInfo movie;
  std::string error;
  if (!ReadMovieInfoIfBuilt(path, movie, error)) {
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
  return true;
}

int Convert(CommandLine& line, const MessageSink& messages) {
  std::string input, error;
  // An output that would be refused is refused before any report is made.
  if (!CheckOutputTarget(line.out, {line.in}, error)) {
    AddLine(messages, "subconv: " + error);
    return kConvertFailed;
  }
  if (!line.fps_of.empty() && !TakeMovieRate(line.fps_of, line.options.fps, messages)) return kConvertFailed;
  if (!ReadWholeFile(line.in, input, error)) {
    AddLine(messages, "subconv: " + error);
    return kConvertFailed;
  }
  std::string output;
  const ConvertStatus status = ConvertSubtitles(std::move(input), line.options, output, messages);
  if (status == kConvertFailed) return status;
  if (!WriteOutputFile(line.out, output, {line.in}, error)) {
    AddLine(messages, "subconv: " + error);
    return kConvertFailed;
  }
  return status;
}

}  // namespace

int RunSubconv(int argc, const char* const argv[], std::string& out, const MessageSink& err) {
  CommandLine line;
  int exit_status = 0;
  try {
    if (!ParseOptions(argc, argv, line, out, err, exit_status)) return exit_status;
    return Convert(line, err);
  } catch (const std::bad_alloc&) {
    // The report so far stays; the one line says what ended it. Before the
    // command line is read there is no file to name.
    AddLine(err, line.in.empty() ? "subconv: not enough memory to read the command line"
                                 : "subconv: " + line.in + ": not enough memory to convert it");
    return kConvertFailed;
  }
}

int RunSubconv(int argc, const char* const argv[], std::string& out, std::string& err) {
  return RunSubconv(argc, argv, out, [&err](const std::string& lines) { err += lines; });
}

}  // namespace zamo::subconv
