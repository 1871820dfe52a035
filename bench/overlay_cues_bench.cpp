// The cue table: looking a cue up by frame, and loading a subtitle file, with
// the heap that the loading takes at its peak against the table's own size.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdio.h>
#include <string.h>

#include <map>
#include <memory>
#include <string>

#include "cue_file.h"
#include "overlay_bench.h"

namespace {

const int kCueSpacing = 100, kCueLength = 60, kFirstCueStart = 10;  // frames
const uint32_t kFrameOfNoCue = 5;  // before the first cue: the search finds nothing
const size_t kReadChunkBytes = 65536;  // the loader's own read size

// Texts of the lengths a film's cues have, taken in turn.
const char* const kCueTexts[] = {
    "Where are you going?",
    "Home. It has been a long day, and the road back through the hills is longer than I remember.",
    "Wait... Who is there?",
    "Nobody. Only the wind in the trees.",
};

// One subtitle file per cue count, written once into a directory that lives
// as long as the program.
const std::string& CueFile(int cues) {
  static ScopedTempDir dir;
  static std::map<int, std::string> files;
  auto found = files.find(cues);
  if (found != files.end()) return found->second;
  std::string text;
  char line[256];
  for (int k = 0; k < cues; ++k) {
    const int start = kFirstCueStart + k * kCueSpacing;
    snprintf(line, sizeof line, "{%d}{%d}%s\n", start, start + kCueLength, kCueTexts[k % 4]);
    text += line;
  }
  return files[cues] = dir.Write("cues-" + std::to_string(cues) + ".bis", text);
}

struct CueTableDeleter {
  void operator()(CueTable* table) const { FreeCueTable(table); }
};
typedef std::unique_ptr<CueTable, CueTableDeleter> CueTablePtr;

// Between cues the frame hook searches the whole table on every copy call.
void FindCueNoMatch(benchmark::State& state) {
  CueTablePtr table(LoadCueFile(CueFile(int(state.range(0))).c_str()));
  if (!table || table->count != uint32_t(state.range(0))) {
    state.SkipWithError("cue file not loaded");
    return;
  }
  const HeapCounts before = CurrentHeapCounts();
  for (auto _ : state) benchmark::DoNotOptimize(FindCue(table.get(), kFrameOfNoCue));
  state.counters["allocs"] = double(CurrentHeapCounts().allocations - before.allocations);
}
BENCHMARK(FindCueNoMatch)->Apply(WithMinimum)->Arg(10000)->Arg(200000)->ArgName("cues");

// The reference of the loading: reading the same file's bytes once.
void ReadFileChunks(benchmark::State& state) {
  const std::string& path = CueFile(int(state.range(0)));
  std::unique_ptr<char[]> chunk(new char[kReadChunkBytes]);
  for (auto _ : state) {
    FILE* file = fopen(path.c_str(), "rb");
    size_t total = 0;
    for (size_t got; file && (got = fread(chunk.get(), 1, kReadChunkBytes, file)) != 0;) total += got;
    if (file) fclose(file);
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(ReadFileChunks)->Apply(WithMinimum)->Arg(10000)->Arg(200000)->ArgName("cues")->Unit(benchmark::kMicrosecond);

// Heap blocks of a loaded table, as requested and as the allocator keeps them.
void TableBytes(const CueTable* table, double* requested, double* usable) {
  *requested = double(sizeof(CueTable) + (size_t(table->count) + 1) * sizeof(Cue));
  *usable = double(malloc_usable_size(const_cast<CueTable*>(table)) + malloc_usable_size(table->entries));
  for (uint32_t i = 1; i <= table->count; ++i) {
    *requested += double(strlen(table->entries[i].text) + 1);
    *usable += double(malloc_usable_size(table->entries[i].text));
  }
}

void LoadCueFileOnce(benchmark::State& state) {
  const std::string& path = CueFile(int(state.range(0)));
  for (auto _ : state) {
    CueTable* table = LoadCueFile(path.c_str());
    benchmark::DoNotOptimize(table);
    state.PauseTiming();
    FreeCueTable(table);
    state.ResumeTiming();
  }
  // One more load, outside the timing, for the heap it takes at its peak.
  const HeapCounts before = CurrentHeapCounts();
  ResetHeapPeak();
  CueTablePtr table(LoadCueFile(path.c_str()));
  const HeapCounts after = CurrentHeapCounts();
  if (!table) {
    state.SkipWithError("cue file not loaded");
    return;
  }
  double requested = 0, usable = 0;
  TableBytes(table.get(), &requested, &usable);
  state.counters["cues"] = table->count;
  state.counters["peak_bytes"] = double(after.peak_bytes - before.live_bytes);
  state.counters["kept_bytes"] = double(after.live_bytes - before.live_bytes);
  state.counters["table_bytes"] = requested;
  state.counters["table_heap_bytes"] = usable;
  state.counters["allocs"] = double(after.allocations - before.allocations);
}
BENCHMARK(LoadCueFileOnce)->Apply(WithMinimum)->Arg(10000)->Arg(200000)->ArgName("cues")->Unit(benchmark::kMillisecond);

bool RegisterCueFigures() {
  const std::string memcpy_frame = "FrameMemcpy/rows:1200/bits:32";
  for (int cues : {10000, 200000}) {
    AddFigure({BenchName("cue lookup, %d cues, no match / memcpy 1200 rows", cues),
               BenchName("FindCueNoMatch/cues:%d", cues), {}, memcpy_frame, 0, true});
    const std::string load = BenchName("LoadCueFileOnce/cues:%d", cues);
    AddFigure({BenchName("load file of %d cues / reading it", cues), load, {},
               BenchName("ReadFileChunks/cues:%d", cues), 0, false});
    // The table and its texts are all that may stay, and all the loading
    // may take besides its read buffers, whose size doesn't grow with the file.
    AddFigure({BenchName("load file of %d cues: peak heap / table heap", cues), load + "@peak_bytes", {},
               load + "@table_heap_bytes", 0, false});
    AddFigure({BenchName("load file of %d cues: peak beyond table / table heap", cues), load + "@peak_bytes",
               {load + "@table_heap_bytes"}, load + "@table_heap_bytes", 0, false});
    AddFigure({BenchName("load file of %d cues: heap kept / table heap", cues), load + "@kept_bytes", {},
               load + "@table_heap_bytes", 1.0, false});
    AddFigure({BenchName("load file of %d cues: table heap / table bytes", cues), load + "@table_heap_bytes", {},
               load + "@table_bytes", 0, false});
  }
  return true;
}
const bool kCueFiguresRegistered = RegisterCueFigures();

}  // namespace
