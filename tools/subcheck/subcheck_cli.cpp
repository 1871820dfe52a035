// subcheck's command line: the options, their defaults and their checks,
// then the run over all files: one overlay state of the tool's own, each
// file's report as soon as it is checked, and the exit status.
#include <errno.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "overlay/overlay.h"
#include "subcheck.h"
#include "subcheck_internal.h"
#include "tools/common/cli/cli.h"
#include "tools/common/cli/exit_status.h"
#include "tools/common/formats/frame_rate.h"
#include "tools/common/io/file_platform.h"
#include "tools/common/io/read_file.h"
#include "tools/common/movie/movie_reader.h"
#include "tools/common/probe/probe_record.h"
#include "tools/common/text/ascii_case.h"
#include "tools/common/text/code_pages.h"
#include "tools/common/text/string_format.h"

namespace zamo::subcheck {

namespace {

// Larger destinations than this are refused rather than allocated: the
// 32-bit build can't count on finding more in one piece, and no software's
// frame buffer comes near it.
const uint64_t kMaxDestinationBytes = uint64_t(256) << 20;
// The overlay keeps the height to 16 bits.
const uint32_t kMaxHeight = 65535;

// This is the help text users script against, so the statuses named here have to stay in step with
// what RunSubcheck returns.
const char kDescription[] =
    "Shows what the overlay does with each subtitle file: when each cue is drawn,\n"
    "its wrapped lines, and a warning for everything it shows otherwise than meant.\n"
    "Exit status: 0 nothing to warn about, 1 warnings, 2 an unreadable file, a\n"
    "report that could not be written, or a wrong option.";

// The options as given, before their checks.
struct RawOptions {
  // Kept as text so that the checks can tell an option left out (empty) from one with a value,
  // spot conflicting pairs and quote the user's own words in the error.
  std::string height, pitch, codepage, fps, max_cps, min_duration, max_duration;
  std::string buffer, at, bits, fps_of, movie, probe;
  CLI::Option* font;  // given, if only as an empty value
  CLI::Option* png;
};

// A whole decimal number from 1 to `max`, or false.
bool ParseCount(const std::string& text, uint64_t max, uint32_t* value) {
  // strtoull itself would skip leading spaces and take a sign, turning "-1" into a huge number, so
  // the first character must be a digit.
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  // strtoull reports overflow through errno alone and doesn't reset it on success, so an older
  // error would otherwise make a good number fail.
  errno = 0;
  char* end = nullptr;
  unsigned long long parsed = strtoull(text.c_str(), &end, 10);
  // The test of `*end` refuses trailing characters, as in "480p". The bound on `max` is what makes
  // the narrowing to 32 bits lossless.
  if (errno != 0 || *end != '\0' || parsed == 0 || parsed > max) return false;
  *value = static_cast<uint32_t>(parsed);
  return true;
}

// A decimal number above 0 and at most `max`, or false.
bool ParsePositive(const std::string& text, double max, double* value) {
  // Refuses signs and leading spaces, and also the words "inf" and "nan", which strtod would
  // accept.
  if (text.empty() || ((text[0] < '0' || text[0] > '9') && text[0] != '.')) return false;
  char* end = nullptr;
  double parsed = strtod(text.c_str(), &end);
  // A lone "." gets past the first test but converts nothing, so `end` still points at it and it
  // is refused here. A number too large for a double comes back as infinity and fails the bound.
  if (*end != '\0' || !(parsed > 0) || parsed > max) return false;
  *value = parsed;
  return true;
}

// The layout the overlay computes for this geometry, on a state of its own.
// Its width is 0 when no pixel size divides the pitch.
uint16_t LayoutWidth(uint32_t pitch, uint32_t height) { return overlay::OverlayLayoutFor(pitch, height).width; }

// "W<separator>H" of two whole decimal numbers up to `max`, or false.
bool ParsePair(const std::string& text, char separator, uint32_t max, uint32_t* a, uint32_t* b) {
  // Splits at the first separator; a second one ends up in the second number and makes ParseCount
  // refuse it, as in "640x480x2".
  const size_t at = text.find(separator);
  if (at == std::string::npos) return false;
  const std::string first = text.substr(0, at), second = text.substr(at + 1);
  *a = *b = 0;
  // ParseCount refuses 0, which is a proper coordinate for --at, so "0" is accepted separately.
  // For "0,60" `a` keeps the 0 set above and `b` becomes 60. Callers for whom 0 is wrong must test
  // for it themselves.
  return (first == "0" || ParseCount(first, max, a)) && (second == "0" || ParseCount(second, max, b));
}

// Two options that each give the same thing, refused together.
bool Conflict(const std::string& a, const std::string& b, const char* what, std::string* error) {
  *error = a + " and " + b + " both give " + what + "; give one of them";
  // Returning false lets a check end with `return Conflict(...)`, setting the message and failing
  // in one step.
  return false;
}

// --buffer, --at and --bits: the software's buffer in pixels, which --movie
// takes, against --height and --pitch, which name only a destination.
bool CheckBufferOptions(const RawOptions& raw, SubcheckOptions* options, std::string* error) {
  if (!raw.buffer.empty() && !raw.height.empty()) return Conflict("--buffer", "--height", "the buffer's rows", error);
  if (!raw.buffer.empty() && !raw.pitch.empty()) return Conflict("--buffer", "--pitch", "the buffer's rows", error);
  if (!raw.bits.empty() && !raw.pitch.empty()) return Conflict("--bits", "--pitch", "the buffer's depth", error);
  if (!options->movie.path.empty() && !raw.height.empty())
    return Conflict("--movie", "--height", "the buffer (give --buffer WxH with --movie)", error);
  if (!options->movie.path.empty() && !raw.pitch.empty())
    return Conflict("--movie", "--pitch", "the buffer (give --buffer WxH and --bits with --movie)", error);
  // Without a movie there is nothing to place, so --at would have no effect and is refused rather
  // than ignored.
  if (!raw.at.empty() && options->movie.path.empty()) {
    *error = "--at " + raw.at + ": needs --movie, whose place in the buffer it gives";
    return false;
  }
  // Nothing here describes a buffer in pixels, so `width` is left alone. CheckGeometryOptions
  // reads `width` to learn which of the two ways the destination was given.
  if (raw.buffer.empty() && raw.bits.empty() && options->movie.path.empty()) return true;
  options->bits = kDefaultBufferBits;
  if (!raw.bits.empty() && !(raw.bits == "16" || raw.bits == "24" || raw.bits == "32")) {
    *error = "--bits " + raw.bits + ": 16, 24 or 32";
    return false;
  }
  // The text is one of the three accepted strings by now, so atoi has no bad input to handle.
  if (!raw.bits.empty()) options->bits = uint32_t(atoi(raw.bits.c_str()));
  options->buffer_given = !raw.buffer.empty();
  // Defaults go in first and ParsePair overwrites them when --buffer is given. `buffer_given`
  // records the difference, since ReadMovies may replace a default size but must keep a size the
  // user chose.
  options->width = kDefaultBufferWidth;
  options->height = kDefaultBufferHeight;
  if (options->buffer_given && !ParsePair(raw.buffer, 'x', kMaxHeight, &options->width, &options->height)) {
    *error = "--buffer " + raw.buffer + ": not a size WxH such as 640x480, each side 1 to 65535 pixels";
    return false;
  }
  // ParsePair lets "0" through for the sake of --at, so a size such as 0x480 is caught here.
  if (options->buffer_given && (options->width == 0 || options->height == 0)) {
    *error = "--buffer " + raw.buffer + ": a buffer's sides are 1 to 65535 pixels";
    return false;
  }
  options->at_given = !raw.at.empty();
  uint32_t x = 0, y = 0;
  if (options->at_given && !ParsePair(raw.at, ',', kMaxHeight, &x, &y)) {
    *error = "--at " + raw.at + ": not a position X,Y such as 0,60";
    return false;
  }
  // ParsePair has held both values to 65535, so the conversion to signed can't change them.
  options->movie.x = int32_t(x);
  options->movie.y = int32_t(y);
  return true;
}

// Settles the destination in one of two ways: as a buffer in pixels, whose pitch SetBufferPitch
// works out later, or as rows and bytes per row, which are checked in full here. On the second way
// options->height holds its default unless --height replaces it.
bool CheckGeometryOptions(const RawOptions& raw, SubcheckOptions* options, std::string* error) {
  if (!CheckBufferOptions(raw, options, error)) return false;
  // The buffer in pixels is made with the movie's size, once it is read.
  if (options->width) return true;
  if (!raw.height.empty() && !ParseCount(raw.height, kMaxHeight, &options->height)) {
    *error = "--height " + raw.height + ": not a number of rows from 1 to 65535";
    return false;
  }
  if (!raw.pitch.empty() && !ParseCount(raw.pitch, UINT32_MAX, &options->pitch)) {
    *error = "--pitch " + raw.pitch + ": not a number of bytes";
    return false;
  }
  // The default pitch follows from the height, so it can be worked out only after --height has
  // been read. At 4 bytes per pixel, a display width of 640 gives 2560 bytes.
  if (raw.pitch.empty()) {
    uint16_t display_width = overlay::DisplayWidthForHeight(options->height, 0);
    if (display_width == 0) {
      *error =
          StringFormat("--height %u: the overlay knows no display width for it, so --pitch is needed", options->height);
      return false;
    }
    options->pitch = kDefaultBytesPerPixel * display_width;
  }
  // Multiplied in 64 bits because the product can pass 32: a pitch of 1048576 at 4096 rows is
  // exactly 2^32, which would wrap to 0 and slip under the limit.
  if (uint64_t(options->pitch) * options->height > kMaxDestinationBytes) {
    *error = StringFormat("--pitch %u at %u rows: a destination of more than 256 MiB", options->pitch, options->height);
    return false;
  }
  if (LayoutWidth(options->pitch, options->height) == 0) {
    *error = StringFormat("--pitch %u: the overlay finds no width for it (4, 3 or 2 bytes per pixel must divide it)",
                          options->pitch);
    return false;
  }
  return true;
}

// Fills in just the limits that were given; the others keep the defaults already in `timing`. The
// table ties each option's text to its upper bound and its target, so a new numeric limit needs
// one more row.
bool CheckTimingOptions(const RawOptions& raw, TimingLimits* timing, std::string* error) {
  const struct {
    const char* name;
    const std::string& text;
    double max;
    double* value;
  } numbers[] = {
      {"--max-cps", raw.max_cps, 1e6, &timing->max_cps},
      {"--min-duration", raw.min_duration, 1e6, &timing->min_duration},
      {"--max-duration", raw.max_duration, 1e6, &timing->max_duration},
  };
  FrameRate fps;
  if (!raw.fps.empty() && !raw.fps_of.empty()) return Conflict("--fps", "--fps-of", "the frame rate", error);
  // --fps together with --movie is allowed, unlike these pairs: the movie then still gives its
  // size and last frame, and ReadMovies lets the --fps value stand.
  if (!raw.fps_of.empty() && !raw.movie.empty()) return Conflict("--fps-of", "--movie", "the frame rate", error);
  if (!raw.fps.empty()) {
    if (!ParseFrameRate(raw.fps, fps)) {
      *error = "--fps " + raw.fps + ": not a number above 0";
      return false;
    }
    timing->fps = FramesPerSecond(fps);
  }
  for (const auto& number : numbers) {
    if (number.text.empty() || ParsePositive(number.text, number.max, number.value)) continue;
    *error = std::string(number.name) + " " + number.text + ": not a number above 0";
    return false;
  }
  // Compared after the loop so that a given value is also held against the other's default:
  // --min-duration 9 alone is refused, because the default maximum is 8.
  if (timing->min_duration > timing->max_duration) {
    *error = StringFormat("--min-duration %g: more than --max-duration %g", timing->min_duration, timing->max_duration);
    return false;
  }
  return true;
}

bool CheckOtherOptions(const RawOptions& raw, SubcheckOptions* options, std::string* error) {
  // An empty path would look like "no --font" to SetFontPath and silently bring in the default, so
  // the option's count tells the two apart. A path as long as kFontPathBytes is refused too, since
  // the terminating null needs a byte.
  if (raw.font->count() > 0 && (options->font_path.empty() || options->font_path.size() >= overlay::kFontPathBytes)) {
    *error = "--font " + options->font_path + ": the overlay's font path holds 1 to 511 characters";
    return false;
  }
  if (raw.png->count() > 0 && options->png_dir.empty()) {
    *error = "--png needs a directory";
    return false;
  }
  if (!raw.codepage.empty()) {
    options->code_page = FindCodePage(raw.codepage.c_str());
    if (!options->code_page) {
      *error = "--codepage " + raw.codepage + ": unknown; known are " + CodePageNames();
      return false;
    }
  }
  if (options->files.empty()) {
    *error = "no subtitle file given";
    return false;
  }
  return true;
}

// The parser stores references to the fields of `raw` and `options` and writes to them during the
// parse, so both must outlive it. Fields bound to an option that isn't given keep their value, so
// defaults have to be in `options` before the parse.
void DeclareOptions(CLI::App& app, RawOptions& raw, SubcheckOptions* options) {
  app.add_option("--height", raw.height, "destination rows (default 480)")->type_name("N");
  app.add_option("--pitch", raw.pitch,
                 "destination bytes per row (default 4 x the display width of that height; required for "
                 "heights the overlay has no display width for)")
      ->type_name("N");
  // The parser owns the option objects behind these pointers, so raw.font and raw.png are good
  // only as long as `app` exists; CheckOtherOptions has to run before ParseOptions returns.
  raw.font = app.add_option("--font", options->font_path, "the font (default subfont.ttf in the current directory)")
                 ->type_name("FILE");
  raw.png = app.add_option("--png", options->png_dir, "write the destination on each shown cue's first frame")
                ->type_name("DIR");
  app.add_flag("--json", options->json, "print the report as one JSON document");
  app.add_flag("--all", options->all, "list every warning, not the first three of each kind");
  app.add_option("--codepage", raw.codepage,
                 "show the text decoded from code page CP (for a font made by "
                 "subfont for it)")
      ->type_name("CP");
  app.add_option("--fps", raw.fps, "the movie's frames a second (default: the file's frame-rate line)")->type_name("N");
  app.add_option("--fps-of", raw.fps_of, "the movie whose frame rate is taken, exactly (instead of --fps)")
      ->type_name("MOVIE");
  app.add_option("--movie", raw.movie,
                 "the movie the file belongs to: its frame rate (unless --fps), its last frame and its place in the "
                 "buffer")
      ->type_name("MOVIE");
  app.add_option("--buffer", raw.buffer,
                 "the software's buffer, WxH (default with --movie: 640x480 when the movie fits, else its size)")
      ->type_name("WxH");
  app.add_option("--at", raw.at, "the movie's top left corner in the buffer, X,Y (default centred)")->type_name("X,Y");
  app.add_option("--bits", raw.bits, "the buffer's bits per pixel: 16, 24 or 32 (default 32)")->type_name("N");
  app.add_option("--max-cps", raw.max_cps, "most characters a second a viewer reads (default 25)")->type_name("N");
  app.add_option("--min-duration", raw.min_duration, "fewest seconds a cue is drawn for (default 0.7)")
      ->type_name("SECONDS");
  app.add_option("--max-duration", raw.max_duration, "most seconds a cue is drawn for (default 8)")
      ->type_name("SECONDS");
  app.add_option("--probe", raw.probe,
                 "the probe's record (zamo-probe.txt): each file checked at the buffer, place and bits the software "
                 "played its movie at, with the cues it never copied and the clears of two buffers in turn")
      ->type_name("FILE");
  app.add_option("files", options->files, "subtitle files")->type_name("FILE");
}

bool AppendToString(void* context, const char* bytes, size_t length) {
  static_cast<std::string*>(context)->append(bytes, length);
  return true;
}

// The font path that the overlay fixes at load, from the current directory,
// unless --font names another.
bool SetFontPath(SubcheckOptions& options, std::string* err) {
  if (!options.font_path.empty()) return true;
  // An empty result means that the path didn't fit, and it is reported as an error below.
  options.font_path = DefaultFontPath();
  if (!options.font_path.empty()) return true;
  *err += "subcheck: subfont.ttf: the current directory is too long for the overlay's font path\n";
  return false;
}

// The movies of --fps-of and --movie read: the rate, the last frame, the
// size and, with --buffer and --at or their defaults, the geometry.
bool ReadMovies(SubcheckOptions& options, std::string* err) {
  // CheckTimingOptions has refused the two options together, so at most one path is set, and with
  // neither there is nothing to read.
  const std::string& path = options.movie.path.empty() ? options.fps_of : options.movie.path;
  const char* option = options.movie.path.empty() ? "--fps-of" : "--movie";
  if (path.empty()) return true;
  MovieInfo info;
  std::string error;
  if (!ReadMovieInfo(*options.io, path, info, error)) {
    *err += std::string("subcheck: ") + option + ": " + error + "\n";
    return false;
  }
  // A zero denominator marks a movie without a rate; it becomes 0, the value the rest of the tool
  // takes as "unknown".
  const double fps = info.rate.denominator ? FramesPerSecond(info.rate) : 0;
  // A rate is all that --fps-of is for, so a movie without one is an error here. With --movie the
  // size and place are still of use, and the run goes on with the rate unknown.
  if (options.movie.path.empty()) {
    if (fps > 0) {
      options.timing.fps = fps;
      return true;
    }
    *err += "subcheck: --fps-of: " + path + ": the movie gives no frame rate; give it with --fps\n";
    return false;
  }
  MovieFacts& movie = options.movie;
  // Clamped before the conversion, because a negative size would turn into one near 4294967296.
  movie.width = uint32_t(std::max(0, info.width));
  movie.height = uint32_t(std::max(0, info.height));
  movie.frames = info.frames > 0 ? uint64_t(info.frames) : 0;
  movie.fps = fps;
  // --fps, where given, is the rate the file is timed at.
  if (options.timing.fps <= 0) options.timing.fps = fps;
  if (!options.buffer_given) {
    const BufferSize buffer = DefaultBufferFor(movie.width, movie.height);
    options.width = buffer.width;
    options.height = buffer.height;
  }
  // Tested after the default is chosen, since a size taken from the movie, unlike one from
  // --buffer, hasn't been held to the limit yet.
  if (options.width > kMaxHeight || options.height > kMaxHeight) {
    *err += StringFormat(
        "subcheck: --movie %s: its %ux%u frames need a buffer larger than the overlay's 65535 "
        "pixels a side; give --buffer\n",
        path.c_str(), movie.width, movie.height);
    return false;
  }
  // Centring needs the final buffer size, so it comes after the default buffer and the size test.
  if (!options.at_given)
    CentredPosition({options.width, options.height}, movie.width, movie.height, &movie.x, &movie.y);
  // The corner itself must be a pixel of the buffer: in a width of 640 an x of 639 passes and 640
  // doesn't. Taken as unsigned, a negative position becomes very large and is refused by the same
  // comparison.
  if (options.at_given && (uint32_t(movie.x) >= options.width || uint32_t(movie.y) >= options.height)) {
    *err += StringFormat("subcheck: --at %d,%d: outside the %ux%u buffer\n", movie.x, movie.y, options.width,
                         options.height);
    return false;
  }
  return true;
}

// The buffer in pixels as the overlay's copy call gets it.
bool SetBufferPitch(SubcheckOptions& options, std::string* err) {
  // Width 0 means that the destination was given by its pitch, which must be kept. Otherwise this
  // has to follow ReadMovies, which may still change the width: 640 pixels at 32 bits give 640 *
  // 32 / 8 = 2560 bytes.
  if (options.width == 0) return true;
  options.pitch = options.width * options.bits / 8;
  if (uint64_t(options.pitch) * options.height <= kMaxDestinationBytes) return true;
  *err += StringFormat("subcheck: --buffer %ux%u: at %u bits a buffer of more than 256 MiB\n", options.width,
                       options.height, options.bits);
  return false;
}

bool MakePngDirectory(const SubcheckOptions& options, std::string* err) {
  if (options.png_dir.empty()) return true;
  std::error_code failed;
  // The error code is tested rather than the return value, which is also false when the directory
  // already exists. Going through u8path keeps names outside ASCII intact on Windows.
  std::filesystem::create_directories(std::filesystem::u8path(options.png_dir), failed);
  if (!failed) return true;
  *err += "subcheck: " + options.png_dir + ": cannot be made: " + failed.message() + "\n";
  return false;
}

// --probe's record read whole; its warnings, each naming its line, on `err`.
bool ReadProbe(const SubcheckOptions& options, ProbeRecord* record, std::string* err) {
  std::string bytes, error;
  if (!ReadWholeFile(*options.io, options.probe_path, bytes, error)) {
    *err += "subcheck: --probe " + error + "\n";
    return false;
  }
  *record = ReadProbeRecord(bytes);
  // Warnings don't make the read fail; RunSubcheck sees them in the record and raises the exit
  // status.
  for (const std::string& warning : record->warnings)
    *err += "subcheck: " + options.probe_path + ": warning: " + warning + "\n";
  return true;
}

// The geometry of the subtitle file `path`'s movie as the software copied
// it, from the last play in the record that looked for a file of that name,
// unless the buffer's options were given; then the movie of --movie read
// into it. Returns the exit status so far: kExitFindings with a warning on
// `err` when the record has no play of it, kExitFailed when the movie can't
// be read or placed.
int TakeProbeGeometry(const ProbeRecord& record, const std::string& path, SubcheckOptions* options, std::string* err) {
  // Works on the caller's copy of the options for one file. options->probe points into `record`,
  // which therefore has to stay alive and unchanged until that file's report is written.
  int status = kExitClean;
  const ProbePlay* play = nullptr;
  const std::string name = ProbeFileName(path);
  // There is no break, so a later play replaces an earlier one and the last match wins. Only file
  // names are compared, without regard to case, so the folders may differ between the record and
  // the command line.
  for (const ProbePlay& p : record.plays)
    if (EqualsNoCase(ProbeFileName(p.subtitles), name)) play = &p;
  if (!play) {
    *err += "subcheck: " + options->probe_path + ": warning: no play of a movie whose subtitle file is " + name + ": " +
            path + " is checked at the options' geometry\n";
    status = kExitFindings;
  } else {
    options->probe = play;
    if (!options->geometry_given && !play->geometries.empty()) {
      // The overlay lays out on the movie's first copy and keeps that layout.
      const ProbeGeometry& g = play->geometries.front();
      // Without the movie, or a depth, the destination alone, as --pitch and --height give it.
      if (options->movie.path.empty() || g.width == 0) {
        // Width 0 makes SetBufferPitch leave the recorded pitch as it is.
        options->width = 0;
        options->pitch = g.pitch;
        options->height = g.height;
      } else {
        options->width = g.width;
        options->height = g.height;
        options->bits = g.bits;
        // Marks the recorded size as chosen, and `at_given` below does the same for the place;
        // otherwise ReadMovies would put the default buffer and a centred position over them. An
        // --at from the command line still wins over the recorded place.
        options->buffer_given = true;
        if (!options->at_given) {
          options->at_given = true;
          options->movie.x = int32_t(g.x);
          options->movie.y = int32_t(g.y);
        }
      }
    }
  }
  // Runs with or without a matching play, after the geometry is set, since both calls build on it.
  // A failure here outranks the warning status.
  if (!ReadMovies(*options, err) || !SetBufferPitch(*options, err)) return kExitFailed;
  return status;
}

}  // namespace

bool ParseOptions(int argc, const char* const* argv, SubcheckOptions* options, std::string& out, std::string& err,
                  ExitStatus& exit_status) {
  *options = DefaultSubcheckOptions();
  // Zeroes the option pointers too, which DeclareOptions then sets.
  RawOptions raw = {};
  CLI::App app(kDescription, "subcheck");
  DeclareOptions(app, raw, options);
  // Skips argv[0], the program's name. On false the parser has filled in the text to print and the
  // exit status, so both are passed on untouched.
  if (!ParseCommandLine(app, argc - 1, argv + 1, out, err, exit_status)) return false;
  std::string error;
  // Copied before the checks because CheckBufferOptions reads the movie's path from `options`, not
  // from `raw`.
  options->movie.path = raw.movie;
  options->fps_of = raw.fps_of;
  options->probe_path = raw.probe;
  // Any of these options makes TakeProbeGeometry keep the command line's geometry instead of the
  // recorded one. --at isn't among them, as it has its own flag.
  options->geometry_given = !raw.height.empty() || !raw.pitch.empty() || !raw.buffer.empty() || !raw.bits.empty();
  // Stops at the first check that fails, so the user gets one error line at a time.
  if (CheckGeometryOptions(raw, options, &error) && CheckTimingOptions(raw, &options->timing, &error) &&
      CheckOtherOptions(raw, options, &error))
    return true;
  err += "subcheck: " + error + "\n";
  exit_status = kExitFailed;
  return false;
}

ExitStatus RunSubcheck(int argc, const char* const* argv, const ReportSink& sink, std::string* err, const FileIo& io) {
  SubcheckOptions options;
  std::string usage;
  ReportWriter out = {sink, std::string(), false};
  ExitStatus ended = kExitClean;
  if (!ParseOptions(argc, argv, &options, usage, *err, ended)) {
    Emit(&out, usage);
    return FlushReport(&out) ? ended : kExitFailed;
  }
  // Must be set before the first read: ReadProbe and ReadMovies both go through options.io.
  options.io = &io;
  // Declared outside the loop because each file's options may point to a play inside it.
  ProbeRecord record;
  ExitStatus status = kExitClean;
  // With a record, the movie is read for each file in TakeProbeGeometry, since the geometry can
  // differ from file to file; without one, a single read serves them all.
  if (!options.probe_path.empty()) {
    if (!ReadProbe(options, &record, err)) return kExitFailed;
    if (!record.warnings.empty()) status = kExitFindings;
  } else if (!ReadMovies(options, err) || !SetBufferPitch(options, err)) {
    return kExitFailed;
  }
  if (!SetFontPath(options, err) || !MakePngDirectory(options, err)) return kExitFailed;

  bool text_written = false;
  if (options.json) Emit(&out, kJsonHead);
  for (size_t f = 0; f < options.files.size(); ++f) {
    const std::string& path = options.files[f];
    FileReport report;
    // A fresh copy for each file, so that the geometry, place and flags taken from one file's play
    // don't carry over to the next.
    SubcheckOptions probed = options;
    if (!options.probe_path.empty()) {
      const int taken = TakeProbeGeometry(record, path, &probed, err);
      if (taken == kExitFailed) {
        status = kExitFailed;
        continue;
      }
      // The status only climbs, from clean to findings to failed, so a later file can't hide an
      // earlier failure.
      if (taken == kExitFindings && status == kExitClean) status = kExitFindings;
    }
    CheckResult result = CheckFileAsAtLoad(probed, path, &report);
    if (result != kChecked) {
      *err += "subcheck: " + report.error + "\n";
      status = kExitFailed;
    } else if (!report.findings.empty() && status == kExitClean) {
      status = kExitFindings;
    }
    // A check that ended in an error still gets its object in the JSON report, while the text
    // report leaves the file out and the error shows on `err` alone.
    if (options.json) {
      if (f) Emit(&out, kJsonSeparator);
      FormatJsonFile(probed, report, &out);
    } else if (result == kChecked) {
      // Depends on what has been written rather than on `f`: if the first file can't be read, the
      // second one's report doesn't start with a blank line.
      if (text_written) Emit(&out, "\n");
      FormatText(probed, report, &out);
      text_written = true;
    }
    // No file can be checked without the font.
    if (result == kFontUnusable) break;
  }
  // Also reached after the break for an unusable font, so the JSON document is closed then too.
  if (options.json) Emit(&out, kJsonTail);
  // Sends what is still pending and reports a failure of any earlier piece as well, so the calls
  // to Emit needn't be checked one by one.
  if (!FlushReport(&out)) {
    *err += "subcheck: the report could not be written\n";
    return kExitFailed;
  }
  return status;
}

// The report is appended to `out`, so text already in the string stays in front of it.
ExitStatus RunSubcheck(int argc, const char* const* argv, std::string* out, std::string* err, const FileIo& io) {
  return RunSubcheck(argc, argv, ReportSink{AppendToString, out}, err, io);
}

}  // namespace zamo::subcheck
