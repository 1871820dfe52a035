// What the copy call costs: with nothing to draw, against copying the frame
// itself, and with a cue showing, split into FreeType's load-and-render calls
// for the same glyphs and the overlay's own code.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <string.h>

#include <chrono>
#include <string>
#include <vector>

#include "overlay_bench.h"

namespace {

const int kCuesBetween = 500;
// The cues of the "between cues" table: one every 100 frames, 50 frames long.
const int kCueSpacing = 100, kCueLength = 50, kFirstCueStart = 10;  // frames
const uint32_t kFrameBetweenCues = 75;  // after the first cue's end, before the second's start
// A cue that lasts for the whole measurement.
const char kCueForever[] = "{1}{2000000000}";
const uint32_t kFrameInsideCue = 2;

const FT_Int32 kLoadFlags = FT_LOAD_RENDER;  // as the drawing loads its glyphs

FrameSize FrameOf(const benchmark::State& state) {
  return FrameFor(static_cast<uint32_t>(state.range(0)), static_cast<uint32_t>(state.range(1)) / 8);
}

void CountAllocationsPerCall(benchmark::State& state, const HeapCounts& before) {
  const HeapCounts after = CurrentHeapCounts();
  state.counters["allocs_per_call"] = benchmark::Counter(
      double(after.allocations - before.allocations), benchmark::Counter::kAvgIterations);
}

// The least a video library's own copy of the frame costs.
void FrameMemcpy(benchmark::State& state) {
  const FrameSize frame = FrameOf(state);
  std::vector<uint8_t> source(frame.Bytes(), 0x5A), destination(frame.Bytes());
  for (auto _ : state) {
    memcpy(destination.data(), source.data(), source.size());
    benchmark::DoNotOptimize(destination.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame.Bytes()));
}
BENCHMARK(FrameMemcpy)->Apply(WithMinimum)->ArgsProduct({{480, 768, 1200}, {16, 32}})->ArgNames({"rows", "bits"});

// The stand-in's own copy call: what the export's time includes that isn't
// the overlay's.
void StandinCopyAlone(benchmark::State& state) {
  BenchMovie movie(FrameOf(state), nullptr);
  for (auto _ : state) benchmark::DoNotOptimize(movie.CopyWithoutOverlay());
}
BENCHMARK(StandinCopyAlone)->Apply(WithMinimum)->ArgsProduct({{480, 768, 1200}, {16, 32}})->ArgNames({"rows", "bits"});

void CopyNoSubtitleFile(benchmark::State& state) {
  BenchMovie movie(FrameOf(state), nullptr);
  const HeapCounts before = CurrentHeapCounts();
  for (auto _ : state) benchmark::DoNotOptimize(movie.Copy());
  CountAllocationsPerCall(state, before);
}
BENCHMARK(CopyNoSubtitleFile)->Apply(WithMinimum)->ArgsProduct({{480, 768, 1200}, {32}})->ArgNames({"rows", "bits"});

std::string CuesWithGaps(int count) {
  std::string file;
  char line[128];
  for (int k = 0; k < count; ++k) {
    const int start = kFirstCueStart + k * kCueSpacing;
    snprintf(line, sizeof line, "{%d}{%d}Cue number %d of the table\n", start, start + kCueLength, k + 1);
    file += line;
  }
  return file;
}

// No cue is active, so every call searches the whole table and finds nothing.
void CopyBetweenCues(benchmark::State& state) {
  BenchMovie movie(FrameOf(state), CuesWithGaps(kCuesBetween).c_str());
  movie.SetFrame(kFrameBetweenCues);
  movie.Copy();
  const HeapCounts before = CurrentHeapCounts();
  for (auto _ : state) benchmark::DoNotOptimize(movie.Copy());
  CountAllocationsPerCall(state, before);
}
BENCHMARK(CopyBetweenCues)->Apply(WithMinimum)->ArgsProduct({{480, 768, 1200}, {32}})->ArgNames({"rows", "bits"});

std::string CueShowingLines(int lines) { return std::string(kCueForever) + CueTextForLines(lines) + "\n"; }

// The cue started on the first call; every further call draws it again.
void CopyShowingCue(benchmark::State& state) {
  BenchMovie movie(FrameOf(state), CueShowingLines(int(state.range(2))).c_str());
  movie.SetFrame(kFrameInsideCue);
  const HeapCounts before = CurrentHeapCounts();
  for (auto _ : state) {
    benchmark::DoNotOptimize(movie.Copy());
    benchmark::ClobberMemory();
  }
  CountAllocationsPerCall(state, before);
}
BENCHMARK(CopyShowingCue)->Apply(WithMinimum)
    ->ArgsProduct({{480, 1200}, {16, 32}, {1, 2, 3}})
    ->ArgNames({"rows", "bits", "lines"});

// The glyphs of the line set that the drawing loads, line by line.
struct DrawnGlyphs {
  const unsigned char* lines[kLineCount];
  uint32_t line_count;
  uint32_t chars_per_line;
  uint32_t glyphs;
};

DrawnGlyphs GlyphsOfLineSet(const OverlayState& s) {
  DrawnGlyphs drawn = {};
  drawn.chars_per_line = s.layout.chars_per_line;
  if (!s.lines) return drawn;
  for (const char* line : s.lines->lines) {
    if (line[0] == '\0') break;
    drawn.lines[drawn.line_count++] = reinterpret_cast<const unsigned char*>(line);
    drawn.glyphs += uint32_t(strnlen(line, drawn.chars_per_line));
  }
  return drawn;
}

// FreeType's calls alone, exactly those the drawing makes for the same
// lines and in the same order: each line loaded and rendered once to
// measure, once to draw.
void LoadGlyphsAsDrawn(FT_Face face, const DrawnGlyphs& drawn) {
  for (uint32_t l = 0; l < drawn.line_count; ++l) {
    const unsigned char* line = drawn.lines[l];
    for (int pass = 0; pass < 2; ++pass)
      for (uint32_t i = 0; i < drawn.chars_per_line && line[i]; ++i)
        benchmark::DoNotOptimize(FT_Load_Char(face, line[i], kLoadFlags));
  }
}

void FreeTypeSameGlyphs(benchmark::State& state) {
  BenchMovie movie(FrameFor(uint32_t(state.range(0)), 4), CueShowingLines(int(state.range(1))).c_str());
  const FT_Face face = movie.state().font.face;
  const DrawnGlyphs drawn = GlyphsOfLineSet(movie.state());
  if (!face || drawn.line_count == 0) {
    state.SkipWithError("no font or no lines");
    return;
  }
  const HeapCounts before = CurrentHeapCounts();
  for (auto _ : state) LoadGlyphsAsDrawn(face, drawn);
  CountAllocationsPerCall(state, before);
  state.counters["glyphs"] = drawn.glyphs;
  state.counters["lines"] = drawn.line_count;
}
BENCHMARK(FreeTypeSameGlyphs)->Apply(WithMinimum)->ArgsProduct({{480, 1200}, {1, 2, 3}})->ArgNames({"rows", "lines"});

// The split of a copy call with a cue showing: each iteration makes one copy
// call and then FreeType's calls alone for the same glyphs, each timed on
// its own, so that both see the same clock speed and the same caches. The
// counters give the time per copy call and per replay of FreeType's calls.
void CopySplit(benchmark::State& state) {
  BenchMovie movie(FrameOf(state), CueShowingLines(int(state.range(2))).c_str());
  movie.SetFrame(kFrameInsideCue);
  const FT_Face face = movie.state().font.face;
  const DrawnGlyphs drawn = GlyphsOfLineSet(movie.state());
  if (!face || drawn.line_count == 0) {
    state.SkipWithError("no font or no lines");
    return;
  }
  typedef std::chrono::steady_clock Clock;
  Clock::duration copy{}, freetype{};
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    benchmark::DoNotOptimize(movie.Copy());
    benchmark::ClobberMemory();
    const Clock::time_point middle = Clock::now();
    LoadGlyphsAsDrawn(face, drawn);
    freetype += Clock::now() - middle;
    copy += middle - start;
  }
  auto per_call = [](Clock::duration total) {
    return benchmark::Counter(double(std::chrono::duration_cast<std::chrono::nanoseconds>(total).count()),
                              benchmark::Counter::kAvgIterations);
  };
  state.counters["copy_ns"] = per_call(copy);
  state.counters["freetype_ns"] = per_call(freetype);
  state.counters["glyphs"] = drawn.glyphs;
}
BENCHMARK(CopySplit)->Apply(WithMinimum)->ArgsProduct({{480, 1200}, {16, 32}, {1, 2, 3}})->ArgNames({"rows", "bits", "lines"});

const double kNothingToDrawGoal = 0.01;   // of the frame's memcpy
const double kOwnCodeGoal = 0.10;         // on top of FreeType's calls

bool RegisterCopyFigures() {
  for (int rows : {480, 768, 1200}) {
    // The whole export call, the stand-in's few ns of bookkeeping included:
    // the overlay's own share is too small to take a difference of.
    const std::string memcpy_frame = BenchName("FrameMemcpy/rows:%d/bits:32", rows);
    AddFigure({BenchName("copy, no subtitle file, %d rows: whole call / memcpy", rows),
               BenchName("CopyNoSubtitleFile/rows:%d/bits:32", rows), {}, memcpy_frame, kNothingToDrawGoal, false});
    AddFigure({BenchName("copy, between %d cues, %d rows: whole call / memcpy", kCuesBetween, rows),
               BenchName("CopyBetweenCues/rows:%d/bits:32", rows), {}, memcpy_frame, kNothingToDrawGoal, false});
  }
  for (int rows : {480, 1200})
    for (int bits : {16, 32})
      for (int lines : {1, 2, 3}) {
        const std::string copy = BenchName("CopyShowingCue/rows:%d/bits:%d/lines:%d", rows, bits, lines);
        const std::string standin = BenchName("StandinCopyAlone/rows:%d/bits:%d", rows, bits);
        const std::string split = BenchName("CopySplit/rows:%d/bits:%d/lines:%d", rows, bits, lines);
        AddFigure({BenchName("copy, cue of %d line(s), %d rows %d-bit: own code / FreeType", lines, rows, bits),
                   split + "@copy_ns", {standin, split + "@freetype_ns"}, split + "@freetype_ns", kOwnCodeGoal,
                   false});
        AddFigure({BenchName("copy, cue of %d line(s), %d rows %d-bit: per call / memcpy", lines, rows, bits), copy,
                   {standin}, BenchName("FrameMemcpy/rows:%d/bits:%d", rows, bits), 0, true});
      }
  return true;
}
const bool kCopyFiguresRegistered = RegisterCopyFigures();

}  // namespace
