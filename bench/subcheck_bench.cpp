// subcheck on long subtitle files, the whole tool from its command line to
// its report, without PNGs, the report going nowhere:
// - the time per cue at 10,000 and at 1,000,000 cues, measured in one run,
//   interleaved, and their ratio (the goal: at most 2, linear growth);
// - the peak heap on a 100 MB file against its size (the goal: at most
//   3 x the file size + 16 MiB);
// - the report of a feature-length file (10,000 cues) as text and as JSON,
//   against a plain read of the same file.
#include <benchmark/benchmark.h>
#include <stdio.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench_support.h"
#include "heap_counter.h"
#include "tools/common/cli/exit_status.h"
#include "tools/subcheck/subcheck.h"

using namespace zamo;
using namespace zamo::subcheck;

namespace {

const uint32_t kFeatureCues = 10000;
const uint32_t kManyCues = 1000000;
const uint64_t kLargeFileBytes = 100000000;
const uint32_t kFramesPerCue = 20;
const uint32_t kFramesShown = 15;  // of each cue's 20, then a gap
const double kMaxPerCueRatio = 2;
const uint64_t kHeapAllowanceBytes = uint64_t(16) << 20;
const double kMaxHeapPerFileByte = 3;

const char* const kWords[] = {"where",  "are",  "you", "going",    "home", "it",   "has",     "been",  "a",
                              "long",   "day",  "and", "the",      "road", "back", "through", "hills", "is",
                              "longer", "than", "I",   "remember", "wait", "who",  "there"};
const size_t kWordCount = sizeof kWords / sizeof kWords[0];

// One cue per line, one to two lines of text each, a few of them starting
// while the one before shows (so the report has warnings to write), until
// `cues` cues or `bytes` bytes, whichever comes first.
std::string LongSubtitleFile(uint32_t cues, uint64_t bytes) {
  std::string file;
  uint32_t seed = 12345;
  for (uint32_t i = 0; i < cues && file.size() < bytes; ++i) {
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

bool Discard(void* context, const char*, size_t length) {
  *static_cast<size_t*>(context) += length;
  return true;
}

struct SubcheckRun {
  int status;
  size_t report_bytes;
  double seconds;
};

SubcheckRun RunOn(const std::string& path, bool json) {
  const std::string font = CommittedFontPath();
  std::vector<const char*> argv = {"subcheck", "--font", font.c_str(), path.c_str()};
  if (json) argv.insert(argv.begin() + 1, "--json");
  SubcheckRun run = {0, 0, 0};
  std::string err;
  auto begin = std::chrono::steady_clock::now();
  run.status = RunSubcheck(static_cast<int>(argv.size()), argv.data(), ReportSink{Discard, &run.report_bytes}, &err);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  return run;
}

struct Files {
  ScopedTempDir dir;
  std::string feature = dir.Write("feature.bis", LongSubtitleFile(kFeatureCues, UINT64_MAX));
};

Files& TheFiles() {
  static Files files;
  return files;
}

void BM_SubcheckTimePerCue(benchmark::State& state) {
  Files& f = TheFiles();
  const std::string many = f.dir.Write("many.bis", LongSubtitleFile(kManyCues, UINT64_MAX));
  double feature_seconds = 0, many_seconds = 0;
  for (auto _ : state) {
    // Interleaved: the short file before and after the long one, its faster run kept.
    double before = RunOn(f.feature, false).seconds;
    SubcheckRun long_run = RunOn(many, false);
    double after = RunOn(f.feature, false).seconds;
    if (long_run.status == kExitFailed) state.SkipWithError("subcheck failed on the long file");
    feature_seconds = std::min(before, after);
    many_seconds = long_run.seconds;
  }
  const double feature_per_cue = feature_seconds / kFeatureCues * 1e6;
  const double many_per_cue = many_seconds / kManyCues * 1e6;
  const double ratio = many_per_cue / feature_per_cue;
  state.counters["us_per_cue_10k"] = feature_per_cue;
  state.counters["us_per_cue_1M"] = many_per_cue;
  state.counters["ratio"] = ratio;
  state.counters["ratio_goal_met"] = ratio <= kMaxPerCueRatio;
}

void BM_SubcheckPeakHeap100MB(benchmark::State& state) {
  Files& f = TheFiles();
  uint64_t file_bytes = 0, peak = 0;
  std::string path;
  {
    const std::string bytes = LongSubtitleFile(UINT32_MAX, kLargeFileBytes);
    file_bytes = bytes.size();
    path = f.dir.Write("large.bis", bytes);
  }
  for (auto _ : state) {
    ResetHeapPeak();
    const uint64_t before = CurrentHeapCounts().live_bytes;
    SubcheckRun run = RunOn(path, false);
    if (run.status == kExitFailed) state.SkipWithError("subcheck failed on the large file");
    peak = CurrentHeapCounts().peak_bytes - before;
  }
  state.counters["file_MB"] = file_bytes / 1e6;
  state.counters["peak_heap_MB"] = peak / 1e6;
  state.counters["peak_per_file_byte"] = double(peak) / double(file_bytes);
  state.counters["goal_met"] = peak <= kMaxHeapPerFileByte * file_bytes + kHeapAllowanceBytes;
}

void BM_SubcheckReport(benchmark::State& state, bool json) {
  Files& f = TheFiles();
  size_t bytes = 0;
  for (auto _ : state) {
    SubcheckRun run = RunOn(f.feature, json);
    if (run.status != kExitFindings) state.SkipWithError("unexpected exit status");
    bytes = run.report_bytes;
  }
  state.counters["report_bytes"] = static_cast<double>(bytes);
  state.counters["cues"] = kFeatureCues;
}

void BM_SubcheckText(benchmark::State& state) { BM_SubcheckReport(state, false); }
void BM_SubcheckJson(benchmark::State& state) { BM_SubcheckReport(state, true); }

// The reference: reading the same file into memory.
void BM_ReadFileReference(benchmark::State& state) {
  Files& f = TheFiles();
  for (auto _ : state) benchmark::DoNotOptimize(ReadFileBytes(f.feature).size());
}

BENCHMARK(BM_SubcheckText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SubcheckJson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFileReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SubcheckTimePerCue)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_SubcheckPeakHeap100MB)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
