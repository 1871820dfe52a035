// Fuzz harness of the probe's record reader: any bytes as zamo-probe.txt.
// The reader must never crash; every warning names a line that exists; every
// play's lines lie inside the text, in order; and the text read again gives
// the same record.
#include <string>

#include "fuzz_input.h"
#include "tools/common/probe/probe_record.h"

using namespace zamo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  uint32_t lines = 0;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n' || i + 1 == text.size()) ++lines;

  const ProbeRecord record = ReadProbeRecord(text);
  for (const std::string& warning : record.warnings) {
    FUZZ_CHECK(warning.compare(0, 5, "line ") == 0);
    const uint32_t line = uint32_t(strtoul(warning.c_str() + 5, nullptr, 10));
    FUZZ_CHECK(line >= 1 && line <= lines);
  }
  uint32_t last_open = 0;
  for (const ProbePlay& play : record.plays) {
    FUZZ_CHECK(play.open_line > last_open && play.open_line <= lines);
    last_open = play.open_line;
    for (const ProbeGeometry& g : play.geometries) FUZZ_CHECK(g.line > play.open_line && g.line <= lines);
    for (const ProbeMissedCue& m : play.missed) FUZZ_CHECK(m.line > play.open_line && m.line <= lines);
    FUZZ_CHECK(FindProbePlay(record, play.movie) != nullptr);
  }
  const ProbeRecord again = ReadProbeRecord(text);
  FUZZ_CHECK(again.plays.size() == record.plays.size() && again.warnings == record.warnings);
  return 0;
}
