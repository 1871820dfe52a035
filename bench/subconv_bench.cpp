// subconv on long files: the time per tag, per unclosed tag start and per
// cue at two sizes a hundred times apart (linear work gives the same figure
// at both), and the peak heap of the whole tool on a 100 MB SubRip file
// against the goal of 3 x the file plus 16 MiB.
#include <benchmark/benchmark.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "bench_support.h"
#include "heap_counter.h"
#include "tools/common/text/utf8.h"
#include "tools/subconv/subconv.h"

using namespace zamo;
using namespace zamo::subconv;

namespace {

const int64_t kMillisecondsPerCue = 2000;
const int kTagsPerCue = 4;
const uint64_t kHeapTargetFileBytes = 100 * 1000 * 1000;
const uint64_t kHeapGoalExtraBytes = 16u << 20;
const uint64_t kHeapGoalFactor = 3;

std::string Clock(int64_t milliseconds) {
  char text[32];
  snprintf(text, sizeof text, "%02lld:%02lld:%02lld,%03lld", static_cast<long long>(milliseconds / 3600000),
           static_cast<long long>(milliseconds / 60000 % 60), static_cast<long long>(milliseconds / 1000 % 60),
           static_cast<long long>(milliseconds % 1000));
  return text;
}

// SubRip cues of one line each: plain words, or words in tags.
void AppendCue(std::string& file, int64_t index, bool tagged) {
  const int64_t start = index * kMillisecondsPerCue;
  file += std::to_string(index + 1) + "\n" + Clock(start) + " --> " + Clock(start + kMillisecondsPerCue / 2) + "\n";
  file += tagged ? "<i>Where</i> are <b>you</b> going?\n\n" : "Where are you going, so late at night?\n\n";
}

std::string SubripFile(int64_t cues, bool tagged) {
  std::string file;
  for (int64_t i = 0; i < cues; ++i) AppendCue(file, i, tagged);
  return file;
}

ConvertOptions Options() { return {{25, 1}, FindCodePage("iso-8859-1"), FindCodePage("windows-1252"), {0, 0}}; }

void Convert(benchmark::State& state, const std::string& file, int64_t items, const char* per) {
  for (auto _ : state) {
    std::string output;
    ConvertSubtitles(file, Options(), output, [](const std::string& lines) { benchmark::DoNotOptimize(lines.data()); });
    benchmark::DoNotOptimize(output.data());
  }
  state.counters[per] = benchmark::Counter(static_cast<double>(items),
                                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_SubconvTags(benchmark::State& state) {
  const int64_t tags = state.range(0);
  Convert(state, SubripFile(tags / kTagsPerCue, true), tags, "seconds_per_tag");
}

// One cue line of nothing but "<": every one a tag start without an end
// (200,000 took 7.9 s when each start searched the rest of the line).
void BM_SubconvTagStarts(benchmark::State& state) {
  const int64_t starts = state.range(0);
  Convert(state, "1\n00:00:01,000 --> 00:00:02,000\n" + std::string(starts, '<') + "\n", starts, "seconds_per_start");
}

void BM_SubconvCues(benchmark::State& state) {
  const int64_t cues = state.range(0);
  Convert(state, SubripFile(cues, false), cues, "seconds_per_cue");
}

// A frame-based file of short cue lines: the most cues for its size.
std::string FrameBasedFile(uint64_t bytes) {
  std::string file;
  for (int64_t i = 0; file.size() < bytes; ++i)
    file += "{" + std::to_string(1 + i * 50) + "}{" + std::to_string(40 + i * 50) + "}Where are you going?\n";
  return file;
}

// One SubRip cue of one line that fills the file, in words and tags.
std::string OneLineFile(uint64_t bytes) {
  std::string file = "1\n00:00:01,000 --> 00:00:02,000\n";
  while (file.size() < bytes) file += "<i>abcdefghi</i> ";
  return file + "\n";
}

// Dialogue of varied lines, as the page detection needs.
const char* const kRussianLines[] = {
    "Куда ты идёшь так поздно?", "Домой. Мама ждёт меня к ужину.", "Подожди, я провожу тебя до угла.",
    "Не нужно, я знаю дорогу.",  "На улице темно и холодно.",      "Возьми мой шарф, он тёплый.",
    "Спасибо, завтра верну.",    "Ты придёшь на вокзал утром?",    "Конечно, поезд в девять часов.",
};

std::string InCodePage(const std::string& utf8, const CodePage& page) {
  std::string out;
  char32_t c;
  for (size_t at = 0; at < utf8.size(); at += DecodeUtf8At(utf8, at, &c)) {
    DecodeUtf8At(utf8, at, &c);
    out += static_cast<char>(EncodeInCodePage(page, c));
  }
  return out;
}

// SubRip cues in Russian, in windows-1251: one byte a letter in the file,
// two in UTF-8.
std::string CyrillicFile(uint64_t bytes) {
  const CodePage& page = *FindCodePage("windows-1251");
  std::vector<std::string> lines;
  for (const char* line : kRussianLines) lines.push_back(InCodePage(line, page));
  std::string file;
  for (int64_t i = 0; file.size() < bytes; ++i) {
    const int64_t start = i * kMillisecondsPerCue;
    file += std::to_string(i + 1) + "\n" + Clock(start) + " --> " + Clock(start + kMillisecondsPerCue / 2) + "\n" +
            lines[static_cast<size_t>(i) % lines.size()] + "\n\n";
  }
  return file;
}

enum HeapFile { kManySubripCues, kManyFrameCues, kOneLongLine, kCyrillicEightBit };

// The whole tool, file to file; the heap counted from before the input is read.
void PeakHeap(benchmark::State& state, HeapFile kind) {
  ScopedTempDir dir;
  const std::string in = dir.File("feature.srt"), out = dir.File("feature.bis");
  if (kind == kManyFrameCues) {
    dir.Write("feature.srt", FrameBasedFile(kHeapTargetFileBytes));
  } else if (kind == kOneLongLine) {
    dir.Write("feature.srt", OneLineFile(kHeapTargetFileBytes));
  } else if (kind == kCyrillicEightBit) {
    dir.Write("feature.srt", CyrillicFile(kHeapTargetFileBytes));
  } else {
    std::string file;
    for (int64_t i = 0; file.size() < kHeapTargetFileBytes; ++i) AppendCue(file, i, i % 2 == 0);
    dir.Write("feature.srt", file);
  }
  const uint64_t file_bytes = ReadFileBytes(in).size();
  uint64_t peak = 0;
  for (auto _ : state) {
    const HeapCounts before = CurrentHeapCounts();
    ResetHeapPeak();
    const char* page = kind == kCyrillicEightBit ? "windows-1251" : "iso-8859-1";
    const char* argv[] = {"--fps", "25", "--codepage", page, in.c_str(), out.c_str()};
    // The report goes on as it is made, as to standard error.
    size_t report_bytes = 0;
    std::string standard_output;
    // Only the long line loses something: its cut.
    const int expected = kind == kOneLongLine ? 1 : 0;
    if (RunSubconv(6, argv, standard_output,
                   [&report_bytes](const std::string& lines) { report_bytes += lines.size(); }) != expected)
      state.SkipWithError("subconv did not convert the file as expected");
    benchmark::DoNotOptimize(report_bytes);
    peak = CurrentHeapCounts().peak_bytes - before.live_bytes;
  }
  state.counters["file_MB"] = static_cast<double>(file_bytes) / 1e6;
  state.counters["peak_heap_MB"] = static_cast<double>(peak) / 1e6;
  state.counters["peak_per_file_byte"] = static_cast<double>(peak) / static_cast<double>(file_bytes);
  state.counters["goal_MB"] = static_cast<double>(kHeapGoalFactor * file_bytes + kHeapGoalExtraBytes) / 1e6;
}

void BM_SubconvPeakHeap100MBSubRip(benchmark::State& state) { PeakHeap(state, kManySubripCues); }
void BM_SubconvPeakHeap100MBFrameBased(benchmark::State& state) { PeakHeap(state, kManyFrameCues); }
void BM_SubconvPeakHeap100MBOneLine(benchmark::State& state) { PeakHeap(state, kOneLongLine); }
void BM_SubconvPeakHeap100MBCyrillic(benchmark::State& state) { PeakHeap(state, kCyrillicEightBit); }

BENCHMARK(BM_SubconvTags)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SubconvTagStarts)->Arg(200000)->Arg(20000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SubconvCues)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SubconvPeakHeap100MBSubRip)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SubconvPeakHeap100MBFrameBased)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SubconvPeakHeap100MBOneLine)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SubconvPeakHeap100MBCyrillic)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
