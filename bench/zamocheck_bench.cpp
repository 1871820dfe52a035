// zamocheck on large programs made by the PE writer, the whole tool from its
// command line to its text report, its files read from memory:
// - the time per unit at 4,000, 8,000, 16,000 and 32,000 units, a unit being
//   one imported function of binkw32.dll, one empty section and four further
//   "Bink" in the program's data; and in one run the ratio of the time per
//   unit at 32,000 units to the one at 4,000 (the goal: at most 2, linear
//   growth);
// - the time, the peak heap and the report's lines on an 8 MB program of
//   32,000 imports, 32,000 empty sections and 1,000,000 further "Bink" (the
//   goal: a peak heap of at most 5 x the file size + 16 MiB).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "heap_counter.h"
#include "tests/support/pe_writer.h"
#include "tools/zamocheck/zamocheck.h"

using namespace zamo;
using namespace zamo::zamocheck;

namespace {

const uint32_t kUnitSizes[] = {4000, 8000, 16000, 32000};
const uint32_t kWordsPerUnit = 4;
const uint32_t kLargeUnits = 32000;
const uint32_t kLargeWords = 1000000;
const double kMaxPerUnitRatio = 2;
const int kRatioRuns = 5;  // of each size, the fastest kept
const uint64_t kHeapAllowanceBytes = uint64_t(16) << 20;
const double kMaxHeapPerFileByte = 5;
const char kDirectory[] = "soft";

const std::vector<std::string> kFreetypeNames = {"FT_Done_Face", "FT_Done_FreeType", "FT_Init_FreeType",
                                                 "FT_Load_Char", "FT_New_Face",      "FT_Set_Pixel_Sizes"};

// `units` functions of the video library (the 41 names over and over),
// `units` empty sections and `words` data strings of the four letters, each
// a word of their own.
std::string Program(uint32_t units, uint32_t words) {
  PeContents contents = {};
  const std::vector<std::string> names = ListNames("Bink");
  std::vector<std::string> functions;
  for (uint32_t i = 0; i < units; ++i) functions.push_back(names[i % names.size()]);
  contents.imports = {{"KERNEL32.dll", {"ExitProcess"}}, {"binkw32.dll", functions}};
  contents.empty_sections = units;
  contents.data.reserve(size_t(words) * 6);
  for (uint32_t i = 0; i < words; ++i) contents.data += "Bink. ";
  return WritePe(contents);
}

std::string Dll(const char* name, const std::vector<std::string>& exports) {
  PeContents contents = {};
  contents.dll = true;
  contents.export_dll = name;
  contents.exports = exports;
  return WritePe(contents);
}

// The software's directory, without a font, so that the subtitle check ends
// at once.
std::map<std::string, std::string> g_files;

void PlaceDlls() {
  const std::string directory = std::string(kDirectory) + "/";
  PeContents overlay = {};
  overlay.dll = true;
  overlay.imports = {{"binkw32.dll", ListNames("Bink")}, {"freetype6.dll", kFreetypeNames}};
  overlay.export_dll = "zamow32.dll";
  overlay.exports = ListNames("Zamo");
  g_files[directory + "zamow32.dll"] = WritePe(overlay);
  g_files[directory + "binkw32.dll"] = Dll("binkw32.dll", ListNames("Bink"));
  g_files[directory + "freetype6.dll"] = Dll("freetype6.dll", kFreetypeNames);
}

// The context is the files by name.
bool ReadFromMemory(void* context, const std::string& path, std::string* bytes, bool* missing, std::string* error) {
  const std::map<std::string, std::string>& files = *static_cast<const std::map<std::string, std::string>*>(context);
  auto found = files.find(path);
  *missing = found == files.end();
  if (*missing) {
    *error = path + ": no such file";
    return false;
  }
  *bytes = found->second;
  return true;
}

struct ZamocheckRun {
  int status;
  size_t lines;
  double seconds;
};

void PlaceProgram(const std::string& program) {
  if (g_files.empty()) PlaceDlls();
  g_files[std::string(kDirectory) + "/game.exe"] = program;
}

// zamocheck on the program placed last.
ZamocheckRun RunPlaced() {
  const ZamocheckIo io = {ReadFromMemory, &PlatformFileIo(), &g_files};
  const char* const argv[] = {"zamocheck", "-d", kDirectory, "game.exe"};
  std::string out, err;
  auto begin = std::chrono::steady_clock::now();
  ZamocheckRun run = {RunZamocheck(io, 4, argv, &out, &err), 0, 0};
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  run.lines = size_t(std::count(out.begin(), out.end(), '\n'));
  return run;
}

ZamocheckRun RunOn(const std::string& program) {
  PlaceProgram(program);
  return RunPlaced();
}

// The program's data strings are warnings, nothing else is.
bool AsExpected(const ZamocheckRun& run) { return run.status == kExitFindings; }

void BM_ZamocheckTimePerUnit(benchmark::State& state) {
  const uint32_t units = uint32_t(state.range(0));
  const std::string program = Program(units, units * kWordsPerUnit);
  double seconds = 0;
  ZamocheckRun run = {};
  for (auto _ : state) {
    run = RunOn(program);
    if (!AsExpected(run)) state.SkipWithError("unexpected exit status");
    seconds += run.seconds;
  }
  state.counters["units"] = units;
  state.counters["us_per_unit"] = seconds / double(state.iterations()) / units * 1e6;
  state.counters["report_lines"] = double(run.lines);
}

void BM_ZamocheckPerUnitRatio(benchmark::State& state) {
  const uint32_t small = kUnitSizes[0], large = kUnitSizes[3];
  const std::string small_program = Program(small, small * kWordsPerUnit);
  const std::string large_program = Program(large, large * kWordsPerUnit);
  double small_seconds = 0, large_seconds = 0;
  for (auto _ : state) {
    // Interleaved, the fastest run of each size kept.
    small_seconds = large_seconds = 1e9;
    for (int i = 0; i < kRatioRuns; ++i) {
      ZamocheckRun a = RunOn(small_program), b = RunOn(large_program);
      if (!AsExpected(a) || !AsExpected(b)) state.SkipWithError("unexpected exit status");
      small_seconds = std::min(small_seconds, a.seconds);
      large_seconds = std::min(large_seconds, b.seconds);
    }
  }
  const double small_per_unit = small_seconds / small * 1e6, large_per_unit = large_seconds / large * 1e6;
  const double ratio = large_per_unit / small_per_unit;
  state.counters["us_per_unit_4k"] = small_per_unit;
  state.counters["us_per_unit_32k"] = large_per_unit;
  state.counters["ratio"] = ratio;
  state.counters["ratio_goal_met"] = ratio <= kMaxPerUnitRatio;
}

void BM_ZamocheckLarge8MB(benchmark::State& state) {
  const std::string program = Program(kLargeUnits, kLargeWords);
  PlaceProgram(program);
  uint64_t peak = 0;
  ZamocheckRun run = {};
  for (auto _ : state) {
    ResetHeapPeak();
    const uint64_t before = CurrentHeapCounts().live_bytes;
    run = RunPlaced();
    if (!AsExpected(run)) state.SkipWithError("unexpected exit status");
    peak = CurrentHeapCounts().peak_bytes - before;
  }
  state.counters["file_MB"] = program.size() / 1e6;
  state.counters["seconds"] = run.seconds;
  state.counters["peak_heap_MB"] = peak / 1e6;
  state.counters["peak_per_file_byte"] = double(peak) / double(program.size());
  state.counters["report_lines"] = double(run.lines);
  state.counters["goal_met"] = peak <= kMaxHeapPerFileByte * program.size() + kHeapAllowanceBytes;
}

BENCHMARK(BM_ZamocheckTimePerUnit)
    ->Arg(kUnitSizes[0])
    ->Arg(kUnitSizes[1])
    ->Arg(kUnitSizes[2])
    ->Arg(kUnitSizes[3])
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZamocheckPerUnitRatio)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_ZamocheckLarge8MB)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
