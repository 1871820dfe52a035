// subconv's driver: the stages in order (see subconv.h), and its command line.
#include "subconv.h"

#include <stdio.h>

#include <new>
#include <string>
#include <vector>

#include "stages.h"

namespace {

const int64_t kMillisecondsPerSecond = 1000;
const size_t kReadChunkBytes = 65536;

// floor(a / b) for b > 0.
int64_t FloorDivide(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// floor(value x multiplier / divisor + 1/2) for multiplier, divisor > 0, or
// INT64_MAX when the products would not fit in 64 bits.
int64_t MultiplyDivideRounded(int64_t value, int64_t multiplier, int64_t divisor) {
  const int64_t limit = INT64_MAX / 4;
  if (divisor > limit / 2 || (value > 0 ? value : -value) > limit / multiplier) return INT64_MAX;
  return FloorDivide(2 * value * multiplier + divisor, 2 * divisor);
}

std::string FormatNames() {
  std::string names;
  for (size_t i = 0; i < SubtitleFormatCount(); ++i) names += std::string(i ? ", " : "") + SubtitleFormatAt(i).name;
  return names;
}

void AddLine(const MessageSink& messages, const std::string& line) { messages(line + "\n"); }

const char kUsage[] =
    "usage: subconv [--fps N] [--input-fps N] [--codepage CP] [--input-codepage CP] IN OUT\n"
    "  IN: a subtitle file: SubRip, WebVTT, ASS, SSA, MPL2, SubViewer 2, TMPlayer (their times need --fps)\n"
    "      or frame-based {start}{end}text; UTF-8 with or without a byte-order mark, UTF-16 with one,\n"
    "      or an 8-bit code page\n"
    "  --fps: the movie's frame rate (25, 23.976 or 30000/1001); frame-based input is re-timed to it\n"
    "  --input-fps: the frame rate of a frame-based IN that has no frame-rate line\n"
    "  --codepage: the code page OUT is written in (default iso-8859-1)\n"
    "  --input-codepage: how IN is read when it is not UTF (default windows-1252)\n";

struct CommandLine {
  ConvertOptions options;
  std::vector<const char*> files;
};

bool ParseRate(const char* option, const char* value, FrameRate& rate, const MessageSink& messages) {
  if (ParseFrameRate(value, rate)) return true;
  AddLine(messages, std::string("subconv: ") + option + " " + value + " is no frame rate (25, 23.976 or 30000/1001)");
  return false;
}

// False on a usage fault, which it reports.
bool ParseCommandLine(int argc, const char* const argv[], CommandLine& line, const MessageSink& messages) {
  line.options = {{0, 0}, FindCodePage("iso-8859-1"), FindCodePage("windows-1252"), {0, 0}};
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if ((arg == "--fps" || arg == "--input-fps") && has_value) {
      ++i;
      if (!ParseRate(argv[i - 1], argv[i], arg == "--fps" ? line.options.fps : line.options.input_fps, messages))
        return false;
    } else if ((arg == "--codepage" || arg == "--input-codepage") && has_value) {
      const CodePage* page = FindCodePage(argv[++i]);
      if (!page) {
        AddLine(messages, std::string("subconv: unknown code page ") + argv[i] + "; known: " + CodePageNames());
        return false;
      }
      (arg == "--codepage" ? line.options.output_page : line.options.input_page) = page;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return false;
    } else {
      line.files.push_back(argv[i]);
    }
  }
  return line.files.size() == 2;
}

bool ReadInput(const char* path, std::string& input) {
  FILE* in = fopen(path, "rb");
  if (!in) return false;
  // Room for the whole file at once: grown piece by piece, the string would
  // hold up to twice the file while it moves.
  if (fseek(in, 0, SEEK_END) == 0) {
    const long size = ftell(in);
    if (size > 0) input.reserve(static_cast<size_t>(size));
    rewind(in);
  }
  char buffer[kReadChunkBytes];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, in)) > 0) input.append(buffer, got);
  const bool read_ok = !ferror(in);
  fclose(in);
  return read_ok;
}

bool WriteOutput(const char* path, const std::string& output) {
  FILE* out = fopen(path, "wb");
  bool written = out && fwrite(output.data(), 1, output.size(), out) == output.size();
  if (out && fclose(out) != 0) written = false;
  return written;
}

int Convert(const CommandLine& line, const MessageSink& messages) {
  const char* in = line.files[0];
  const char* out = line.files[1];
  std::string input;
  if (!ReadInput(in, input)) {
    AddLine(messages, std::string("subconv: ") + in + " cannot be read");
    return kConvertFailed;
  }
  std::string output;
  const ConvertStatus status = ConvertSubtitles(std::move(input), line.options, output, messages);
  if (status == kConvertFailed) return status;
  if (!WriteOutput(out, output)) {
    AddLine(messages, std::string("subconv: ") + out + " cannot be written");
    return kConvertFailed;
  }
  return status;
}

}  // namespace

int64_t FrameForTime(int64_t milliseconds, FrameRate rate) {
  const int64_t frames = MultiplyDivideRounded(milliseconds, rate.numerator, kMillisecondsPerSecond * rate.denominator);
  return frames == INT64_MAX ? frames : frames + 1;
}

int64_t RetimeFrame(int64_t frame, FrameRate from, FrameRate to) {
  // Frame f starts at (f - 1) x from.den / from.num seconds; the nearest start
  // at `to` is floor(that x to.num / to.den + 1/2) + 1.
  const int64_t frames =
      MultiplyDivideRounded(frame - 1, from.denominator * to.numerator, from.numerator * to.denominator);
  return frames == INT64_MAX ? frames : frames + 1;
}

namespace {

ConvertStatus ConvertWithReport(std::string& input, const ConvertOptions& options, std::string& output,
                                Report& report) {
  CueList list;
  {
    const DecodedText decoded = Decode(input, options.input_page, report);
    const SubtitleFormat* format = RecognizeSubtitleFormat(decoded.utf8);
    if (!format) {
      Note(report, 0, "not a subtitle format subconv reads (%s)", FormatNames().c_str());
      return kConvertFailed;
    }
    if (!format->frame_based && !options.fps.denominator) {
      Note(report, 0, "a %s file needs --fps to turn its times into frames", format->name);
      return kConvertFailed;
    }
    Note(report, 0, "format: %s", format->name);
    list = ReadCues(decoded, *format, options, report);
  }  // the decoded text goes before the output is made
  Schedule(list, report);
  Write(list, report, output);
  Summarise(report);
  return Lost(report) ? kConvertedWithLosses : kConverted;
}

}  // namespace

ConvertStatus ConvertSubtitles(std::string input, const ConvertOptions& options, std::string& output,
                               const MessageSink& sink) {
  Report report{sink, std::string(), {}};
  const ConvertStatus status = ConvertWithReport(input, options, output, report);
  FlushReport(report);
  return status;
}

ConvertStatus ConvertSubtitles(std::string input, const ConvertOptions& options, std::string& output,
                               std::string& report) {
  return ConvertSubtitles(std::move(input), options, output, [&report](const std::string& lines) { report += lines; });
}

int RunSubconv(int argc, const char* const argv[], const MessageSink& messages) {
  CommandLine line;
  if (!ParseCommandLine(argc, argv, line, messages)) {
    messages(kUsage);
    return kConvertFailed;
  }
  try {
    return Convert(line, messages);
  } catch (const std::bad_alloc&) {
    AddLine(messages, std::string("subconv: ") + line.files[0] + ": not enough memory to convert it");
    return kConvertFailed;
  }
}

int RunSubconv(int argc, const char* const argv[], std::string& messages) {
  return RunSubconv(argc, argv, [&messages](const std::string& lines) { messages += lines; });
}
