// Fuzz harness of zamopreview's subtitle input and warnings: arbitrary bytes
// as the subtitle file, read as the overlay reads it or converted, then
// checked against a movie of a few seconds. Whatever the bytes, the run
// ends with a status of 0, 1 or 2; a failed one names the file on its last
// line, which is its `failure`, and holds no table; otherwise every cue has a line within the file,
// and the table is the one the overlay reads from the bytes kept.
//
// Input: one byte of options (bit 0: the file is named .bis, so it is read
// as the overlay reads it whatever it holds; bits 1 to 7: the movie's last
// frame, 0 for none known), then the file.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "fuzz_input.h"
#include "tests/support/test_support.h"
#include "tools/common/cli/exit_status.h"
#include "tools/zamopreview/warnings.h"

using namespace zamo;
using namespace zamo::overlay;
using namespace zamo::zamopreview;

namespace {

enum : uint8_t { kOverlayName = 1 << 0 };

// As the readers count them: LF, CR LF and a lone CR each end a line.
uint32_t LinesOf(const std::string& bytes) {
  uint32_t lines = 1;
  for (size_t i = 0; i < bytes.size(); ++i)
    lines += bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'));
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input{data, size};
  const uint8_t options = input.Byte();
  const std::string bytes = input.Rest();
  ScopedTempDir dir;
  const std::string path = dir.Write(options & kOverlayName ? "scene.bis" : "scene.srt", bytes);
  const PreviewMovie movie = {dir.File("scene.bik"), 640, 360, {24000, 1001}, uint64_t(options >> 1), 0, 0};
  const PreviewGeometry geometry = {640, 480, 32, 0, 60};
  static const std::string font = CommittedFontPath();
  PreviewCues cues;
  std::string err;
  const int status = CheckPreviewSubtitles(movie, geometry, {path, nullptr, &PlatformFileIo(), font}, &cues,
                                           [&err](const std::string& lines) { err += lines; });
  FUZZ_CHECK(status == kExitClean || status == kExitFindings || status == kExitFailed);
  if (status == kExitFailed) {
    FUZZ_CHECK(!cues.table);
    const size_t last = err.rfind('\n', err.size() - 2);
    const std::string closing = err.substr(last == std::string::npos ? 0 : last + 1);
    FUZZ_CHECK(closing.compare(0, 13 + path.size(), "zamopreview: " + path) == 0);
    // The pipeline's reason is that same line.
    FUZZ_CHECK(closing == "zamopreview: " + cues.failure + "\n");
    return 0;
  }
  FUZZ_CHECK(cues.table && cues.failure.empty() && !cues.absent);
  FUZZ_CHECK(cues.cue_lines.size() == cues.table->count);
  const uint32_t lines = LinesOf(bytes);
  for (uint32_t line : cues.cue_lines) FUZZ_CHECK(line <= lines);
  const CueFileIo io = CueFileIoOver(cues.bytes);
  CueTable* again = LoadCueFile(path.c_str(), &io);
  FUZZ_CHECK(again && again->count == cues.table->count);
  FreeCueTable(again);
  return 0;
}
