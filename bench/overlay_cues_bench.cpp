// The cue table: looking a cue up by frame, and loading a subtitle file, with
// the heap that the loading takes at its peak against the table's own size.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdio.h>
#include <string.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "overlay/overlay.h"
#include "overlay_bench.h"

using namespace zamo::overlay;

namespace {

const int kCueSpacing = 100, kCueLength = 60, kFirstCueStart = 10;  // frames
const uint32_t kFrameOfNoCue = 5;                                   // before the first cue: the search finds nothing
const size_t kReadChunkBytes = 65536;                               // the loader's own read size
// The frame whose memcpy the lookup is measured against.
const uint32_t kReferenceFrameRows = 1200, kReferenceFrameBytesPerPixel = 4;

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

// Between cues the frame hook's schedule searches the whole table on every
// copy call; in turn with a memcpy of a 1200-row 32-bit frame, the largest
// measured.
void FindCueNoMatch(benchmark::State& state) {
  OwnedOverlayState s(OverlayCreate());
  const CueTable* table = s ? OverlayLoadCues(*s, CueFile(int(state.range(0))).c_str(), &kStdioCueFileIo) : nullptr;
  if (!table || table->count != uint32_t(state.range(0))) {
    state.SkipWithError("cue file not loaded");
    return;
  }
  uint32_t handle_words[kMovieFrameWordIndex + 1] = {};
  handle_words[kMovieFrameWordIndex] = kFrameOfNoCue;
  const FrameSize frame = FrameFor(kReferenceFrameRows, kReferenceFrameBytesPerPixel);
  std::vector<uint8_t> source(frame.Bytes(), 0x5A), destination(frame.Bytes());
  BenchClock::duration lookup{}, reference{};
  const HeapCounts before = CurrentHeapCounts();
  for (auto _ : state) {
    lookup += TimeCalls(1, [&] {
      UpdateActiveCue(*s, handle_words);
      benchmark::ClobberMemory();
    });
    reference += TimeCalls(1, [&] {
      memcpy(destination.data(), source.data(), source.size());
      benchmark::ClobberMemory();
    });
  }
  state.counters["allocs"] = double(CurrentHeapCounts().allocations - before.allocations);
  state.counters["lookup_ns"] = NsPerCall(lookup, 1);
  state.counters["memcpy_ns"] = NsPerCall(reference, 1);
}
BENCHMARK(FindCueNoMatch)->Apply(WithMinimum)->Arg(10000)->Arg(200000)->ArgName("cues");

// The reference of the loading: reading the same file's bytes once, in the
// loader's read size.
void ReadFileChunks(const std::string& path, char* chunk) {
  FILE* file = fopen(path.c_str(), "rb");
  size_t total = 0;
  for (size_t got; file && (got = fread(chunk, 1, kReadChunkBytes, file)) != 0;) total += got;
  if (file) fclose(file);
  benchmark::DoNotOptimize(total);
}

// Heap blocks of a loaded table, as requested and as the allocator keeps them.
void TableBytes(const CueTable* table, double* requested, double* usable) {
  *requested = double(sizeof(CueTable) + (size_t(table->count) + 1) * sizeof(Cue));
  *usable = double(malloc_usable_size(const_cast<CueTable*>(table)) + malloc_usable_size(table->entries));
  for (uint32_t i = 1; i <= table->count; ++i) {
    *requested += double(strlen(table->entries[i].text) + 1);
    *usable += double(malloc_usable_size(table->entries[i].text));
  }
}

// The loading, in turn with reading the same file.
void LoadCueFileOnce(benchmark::State& state) {
  const std::string& path = CueFile(int(state.range(0)));
  std::unique_ptr<char[]> chunk(new char[kReadChunkBytes]);
  BenchClock::duration load{}, reference{};
  for (auto _ : state) {
    CueTable* table = nullptr;
    load += TimeCalls(1, [&] { benchmark::DoNotOptimize(table = LoadCueFile(path.c_str())); });
    FreeCueTable(table);
    reference += TimeCalls(1, [&] { ReadFileChunks(path, chunk.get()); });
  }
  state.counters["load_ns"] = NsPerCall(load, 1);
  state.counters["read_ns"] = NsPerCall(reference, 1);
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
  for (int cues : {10000, 200000}) {
    const std::string lookup = BenchName("FindCueNoMatch/cues:%d", cues);
    AddFigure({BenchName("cue lookup, %d cues, no match / memcpy 1200 rows", cues),
               lookup + "@lookup_ns",
               {},
               lookup + "@memcpy_ns",
               0,
               true});
    const std::string load = BenchName("LoadCueFileOnce/cues:%d", cues);
    AddFigure(
        {BenchName("load file of %d cues / reading it", cues), load + "@load_ns", {}, load + "@read_ns", 0, false});
    // The table and its texts are all that may stay, and all the loading
    // may take besides its read buffers, whose size doesn't grow with the file.
    AddFigure({BenchName("load file of %d cues: peak heap / table heap", cues),
               load + "@peak_bytes",
               {},
               load + "@table_heap_bytes",
               0,
               false});
    AddFigure({BenchName("load file of %d cues: peak beyond table / table heap", cues),
               load + "@peak_bytes",
               {load + "@table_heap_bytes"},
               load + "@table_heap_bytes",
               0,
               false});
    AddFigure({BenchName("load file of %d cues: heap kept / table heap", cues),
               load + "@kept_bytes",
               {},
               load + "@table_heap_bytes",
               1.0,
               false});
    AddFigure({BenchName("load file of %d cues: table heap / table bytes", cues),
               load + "@table_heap_bytes",
               {},
               load + "@table_bytes",
               0,
               false});
  }
  return true;
}
const bool kCueFiguresRegistered = RegisterCueFigures();

}  // namespace
