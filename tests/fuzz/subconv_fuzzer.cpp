// Fuzz harness of subconv's readers and stages: arbitrary bytes as a
// subtitle file of any format and encoding, with any of the options. The
// output must be what the overlay reads as written: every line
// `{s}{e}text` with 1 <= s < e, the cues sorted by start and none showing
// past the next one's start, only bytes the output code page defines and no
// control characters, and no line longer than one read of the overlay.
//
// Every reader also reads the file (its bytes taken as the decoded text)
// with its line ends written as LF, as CR LF and as CR alone: the cues, their
// times, their text lines and the notes must be the same in all three, and
// so must the format recognised.
//
// Input: one byte each choosing --fps, --input-fps, --codepage and
// --input-codepage (or none), then the file.
#include <stdlib.h>
#include <string.h>

#include <string>

#include "fuzz_input.h"
#include "tests/support/test_support.h"
#include "tools/common/formats/subtitle_formats.h"
#include "tools/subconv/subconv.h"

using namespace zamo;
using namespace zamo::subconv;

namespace {

const size_t kOverlayPieceChars = 4095;  // one read of the overlay, line end included
const int64_t kMaxFrame = INT32_MAX;

const FrameRate kRates[] = {{0, 0}, {25, 1}, {23976, 1000}, {30000, 1001}, {1, 1}, {1000, 1}};
const size_t kRateCount = sizeof kRates / sizeof kRates[0];

// A frame number at `at`, which it passes; false when none is there.
bool ReadFrame(const std::string& line, size_t& at, int64_t& frame) {
  if (at >= line.size() || line[at] != '{') return false;
  size_t digits = 0;
  frame = 0;
  for (++at; at < line.size() && line[at] >= '0' && line[at] <= '9' && digits <= 10; ++at, ++digits)
    frame = frame * 10 + (line[at] - '0');
  if (digits == 0 || at >= line.size() || line[at] != '}') return false;
  ++at;
  return true;
}

void CheckOutput(const std::string& output, const CodePage& page) {
  int64_t previous_start = 0, previous_end = 0;
  for (size_t begin = 0; begin < output.size();) {
    const size_t end = output.find('\n', begin);
    FUZZ_CHECK(end != std::string::npos);  // every line ends
    const std::string line = output.substr(begin, end - begin);
    FUZZ_CHECK(line.size() + 1 <= kOverlayPieceChars);
    size_t at = 0;
    int64_t start, stop;
    FUZZ_CHECK(ReadFrame(line, at, start) && ReadFrame(line, at, stop));
    FUZZ_CHECK(1 <= start && start < stop && stop <= kMaxFrame);
    FUZZ_CHECK(start > previous_start && start >= previous_end);
    for (; at < line.size(); ++at) {
      const uint16_t c = page.to_unicode[static_cast<uint8_t>(line[at])];
      FUZZ_CHECK(c != kNoCharacter && !IsControlCharacter(c));
    }
    previous_start = start, previous_end = stop;
    begin = end + 1;
  }
}

// All that a reader hands on, written out: cues with their lines and text
// lines, notes, frame rates.
std::string ReadAll(const SubtitleFormat& format, const std::string& text) {
  std::string out;
  ReadSink sink;
  sink.cue = [&out](const SourceCue& cue) {
    out += "cue " + std::to_string(cue.line) + " " + std::to_string(cue.start) + " " + std::to_string(cue.end) + "\n";
    for (const CueTextLine& line : cue.text) {
      out += std::to_string(line.number) + ":";
      out.append(line.text.data(), line.text.size());
      out += "\n";
    }
  };
  sink.note = [&out](uint32_t line, ReadNoteKind kind, const std::string& what) {
    out += "note " + std::to_string(line) + " " + std::to_string(kind) + " " + what + "\n";
  };
  sink.frame_rate = [&out](uint32_t line, FrameRate rate) {
    out += "rate " + std::to_string(line) + " " + std::to_string(rate.numerator) + "/" +
           std::to_string(rate.denominator) + "\n";
  };
  format.read(text, sink);
  return out;
}

void CheckLineEnds(const std::string& file) {
  const std::string lf = WithLineEnds(file, "\n");
  const std::string others[] = {WithLineEnds(file, "\r\n"), WithLineEnds(file, "\r")};
  const SubtitleFormat* recognised = RecognizeSubtitleFormat(lf);
  for (const std::string& other : others) FUZZ_CHECK(RecognizeSubtitleFormat(other) == recognised);
  for (size_t i = 0; i < SubtitleFormatCount(); ++i) {
    const SubtitleFormat& format = SubtitleFormatAt(i);
    const std::string read = ReadAll(format, lf);
    for (const std::string& other : others) FUZZ_CHECK(ReadAll(format, other) == read);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input{data, size};
  ConvertOptions options;
  options.fps = kRates[input.Byte() % kRateCount];
  options.input_fps = kRates[input.Byte() % kRateCount];
  options.output_page = &CodePageAt(input.Byte() % CodePageCount());
  // One choice past the known pages: none given, so it is detected.
  const size_t input_page = input.Byte() % (CodePageCount() + 1);
  options.input_page = input_page < CodePageCount() ? &CodePageAt(input_page) : nullptr;
  const std::string file = input.Rest();
  CheckLineEnds(file);
  std::string output, report;
  LostCharacters lost{};
  options.lost = &lost;
  const ConvertStatus status = ConvertSubtitles(file, options, output, report);
  FUZZ_CHECK(status == kConverted || status == kConvertedWithLosses || status == kConvertFailed);
  if (status == kConvertFailed) {
    FUZZ_CHECK(output.empty());
    return 0;
  }
  CheckOutput(output, *options.output_page);
  // What the output page lacked is what the report's first line names: some
  // character written otherwise, and a page that keeps them other than it.
  if (lost.lacked) {
    FUZZ_CHECK(lost.characters > 0 && lost.keeping != options.output_page);
    FUZZ_CHECK(report.find(lost.keeping ? std::string("--codepage ") + lost.keeping->name : "no code page") <
               report.find('\n'));
  }
  return 0;
}
