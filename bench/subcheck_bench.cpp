// subcheck on a feature-length subtitle file: 10,000 cues over 200,000
// frames, the whole tool from its command line to its report, without PNGs.
// The reference is a plain read of the same file, measured in the same run.
#include <benchmark/benchmark.h>
#include <stdio.h>

#include <string>

#include "subcheck.h"
#include "test_support.h"

namespace {

const uint32_t kCueCount = 10000;
const uint32_t kMovieFrames = 200000;
const uint32_t kFramesPerCue = kMovieFrames / kCueCount;
const uint32_t kFramesShown = 15;  // of each cue's 20, then a gap

const char* const kWords[] = {"where", "are", "you", "going", "home", "it", "has", "been", "a", "long",
                              "day", "and", "the", "road", "back", "through", "hills", "is", "longer",
                              "than", "I", "remember", "wait", "who", "there"};
const size_t kWordCount = sizeof kWords / sizeof kWords[0];

// One cue per line, one to two lines of text each, a few of them starting
// while the one before shows (so the report has warnings to write).
std::string LongSubtitleFile() {
  std::string file;
  uint32_t seed = 12345;
  for (uint32_t i = 0; i < kCueCount; ++i) {
    uint32_t start = 1 + i * kFramesPerCue;
    uint32_t end = start + kFramesShown + (i % 50 == 0 ? kFramesPerCue : 0);
    file += "{" + std::to_string(start) + "}{" + std::to_string(end) + "}";
    uint32_t words = 4 + i % 20;
    for (uint32_t w = 0; w < words; ++w) {
      seed = seed * 1103515245u + 12345u;
      file += (w ? " " : "") + std::string(kWords[(seed >> 16) % kWordCount]);
    }
    file += "\n";
  }
  return file;
}

struct Fixture {
  ScopedTempDir dir;
  std::string path = dir.Write("feature.bis", LongSubtitleFile());
  std::string font = CommittedFontPath();
};

Fixture& TheFixture() {
  static Fixture fixture;
  return fixture;
}

void BM_SubcheckReport(benchmark::State& state, bool json) {
  Fixture& f = TheFixture();
  std::vector<const char*> argv = {"subcheck", "--font", f.font.c_str(), f.path.c_str()};
  if (json) argv.insert(argv.begin() + 1, "--json");
  size_t bytes = 0;
  for (auto _ : state) {
    std::string out, err;
    int status = RunSubcheck(static_cast<int>(argv.size()), argv.data(), &out, &err);
    if (status != kExitWarnings) state.SkipWithError("unexpected exit status");
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["report_bytes"] = static_cast<double>(bytes);
  state.counters["cues"] = kCueCount;
}

void BM_SubcheckText(benchmark::State& state) { BM_SubcheckReport(state, false); }
void BM_SubcheckJson(benchmark::State& state) { BM_SubcheckReport(state, true); }

// The reference: reading the same file into memory.
void BM_ReadFileReference(benchmark::State& state) {
  Fixture& f = TheFixture();
  for (auto _ : state) benchmark::DoNotOptimize(ReadFileBytes(f.path).size());
}

BENCHMARK(BM_SubcheckText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SubcheckJson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFileReference)->Unit(benchmark::kMillisecond);

}  // namespace
