// What the copy call costs: with nothing to draw, against copying the frame
// itself, and with a cue showing, split into FreeType's load-and-render calls
// for the same glyphs and the overlay's own code.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>
#include FT_FREETYPE_H

#include "overlay_bench.h"

using namespace zamo::overlay;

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
  state.counters["allocs_per_call"] =
      benchmark::Counter(double(after.allocations - before.allocations), benchmark::Counter::kAvgIterations);
}

// The least a video library's own copy of the frame costs, which the copy
// benchmarks time in turn with their copy calls: a memcpy into the movie's own
// destination, as the video library writes the frame that the overlay then
// draws on, so that the copy call finds the destination in the caches as it
// does in the software.
class FrameMemcpy {
 public:
  FrameMemcpy(const FrameSize& frame, BenchMovie& movie) : source_(frame.Bytes(), 0x5A), movie_(movie) {}
  void operator()() {
    memcpy(movie_.destination(), source_.data(), source_.size());
    benchmark::DoNotOptimize(movie_.destination());
    benchmark::ClobberMemory();
  }

 private:
  std::vector<uint8_t> source_;
  BenchMovie& movie_;
};

// Copy calls per timed batch where a call takes some tens or hundreds of ns,
// so that the clock's own cost stays far below a batch's time.
const int kShortCallBatch = 1000;

// Copy calls with nothing to draw, in turn with a memcpy of the frame.
void TimeCopyAgainstMemcpy(benchmark::State& state, BenchMovie& movie) {
  FrameMemcpy frame_copy(FrameOf(state), movie);
  BenchClock::duration copy{}, reference{};
  uint64_t copy_allocations = 0;
  for (auto _ : state) {
    const uint64_t allocations = CurrentHeapCounts().allocations;
    copy += TimeCalls(kShortCallBatch, [&] { benchmark::DoNotOptimize(movie.Copy()); });
    copy_allocations += CurrentHeapCounts().allocations - allocations;
    reference += TimeCalls(1, frame_copy);
  }
  state.counters["copy_ns"] = NsPerCall(copy, kShortCallBatch);
  state.counters["memcpy_ns"] = NsPerCall(reference, 1);
  state.counters["allocs_per_call"] =
      benchmark::Counter(double(copy_allocations) / kShortCallBatch, benchmark::Counter::kAvgIterations);
}

void CopyNoSubtitleFile(benchmark::State& state) {
  BenchMovie movie(FrameOf(state), nullptr);
  TimeCopyAgainstMemcpy(state, movie);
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
  TimeCopyAgainstMemcpy(state, movie);
}
BENCHMARK(CopyBetweenCues)->Apply(WithMinimum)->ArgsProduct({{480, 768, 1200}, {32}})->ArgNames({"rows", "bits"});

std::string CueShowingLines(int lines) { return std::string(kCueForever) + CueTextForLines(lines) + "\n"; }

// The glyphs of the line set that the drawing loads, line by line.
struct DrawnGlyphs {
  const unsigned char* lines[kLineCount];
  uint32_t line_count;
  uint32_t chars_per_line;
  uint32_t glyphs;
};

DrawnGlyphs GlyphsOfLineSet(const OverlayState& s) {
  DrawnGlyphs drawn = {};
  const OverlayView view = ViewOverlay(s);
  drawn.chars_per_line = view.layout->chars_per_line;
  for (uint32_t l = 0; l < view.line_count; ++l) {
    const char* line = view.lines[l];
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
  const FT_Face face = OverlayFontFace(movie.state());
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

// A movie with a cue showing, the cue started on the first call: every
// further copy call draws it again.
class MovieShowingCue {
 public:
  explicit MovieShowingCue(const benchmark::State& state)
      : movie_(FrameOf(state), CueShowingLines(int(state.range(2))).c_str()) {
    movie_.SetFrame(kFrameInsideCue);
    drawn_ = GlyphsOfLineSet(movie_.state());
  }
  bool ready() const { return OverlayFontFace(movie_.state()) && drawn_.line_count != 0; }
  BenchMovie& movie() { return movie_; }
  const DrawnGlyphs& drawn() const { return drawn_; }
  // Times one copy call, adding the heap blocks it allocates to `*allocations`.
  BenchClock::duration TimeCopy(uint64_t* allocations) {
    const uint64_t before = CurrentHeapCounts().allocations;
    const BenchClock::duration time = TimeCalls(1, [&] {
      benchmark::DoNotOptimize(movie_.Copy());
      benchmark::ClobberMemory();
    });
    *allocations += CurrentHeapCounts().allocations - before;
    return time;
  }
  BenchClock::duration TimeStandinCopy() {
    return TimeCalls(kShortCallBatch, [&] { benchmark::DoNotOptimize(movie_.CopyWithoutOverlay()); });
  }

 private:
  BenchMovie movie_;
  DrawnGlyphs drawn_;
};

// The split of a copy call with a cue showing: each iteration makes one copy
// call, then the stand-in's own copy call and FreeType's calls alone for the
// same glyphs, each timed on its own, so that they see the same clock speed
// and the same caches. The counters give the time per call of each.
void CopyShowingCue(benchmark::State& state) {
  MovieShowingCue cue(state);
  if (!cue.ready()) {
    state.SkipWithError("no font or no lines");
    return;
  }
  const FT_Face face = OverlayFontFace(cue.movie().state());
  BenchClock::duration copy{}, standin{}, freetype{};
  uint64_t copy_allocations = 0;
  for (auto _ : state) {
    copy += cue.TimeCopy(&copy_allocations);
    standin += cue.TimeStandinCopy();
    freetype += TimeCalls(1, [&] { LoadGlyphsAsDrawn(face, cue.drawn()); });
  }
  state.counters["copy_ns"] = NsPerCall(copy, 1);
  state.counters["standin_ns"] = NsPerCall(standin, kShortCallBatch);
  state.counters["freetype_ns"] = NsPerCall(freetype, 1);
  state.counters["allocs_per_call"] = benchmark::Counter(double(copy_allocations), benchmark::Counter::kAvgIterations);
  state.counters["glyphs"] = cue.drawn().glyphs;
}
BENCHMARK(CopyShowingCue)
    ->Apply(WithMinimum)
    ->ArgsProduct({{480, 1200}, {16, 32}, {1, 2, 3}})
    ->ArgNames({"rows", "bits", "lines"});

// The same copy call in turn with the stand-in's and a memcpy of the frame.
void CopyShowingCueAgainstMemcpy(benchmark::State& state) {
  MovieShowingCue cue(state);
  if (!cue.ready()) {
    state.SkipWithError("no font or no lines");
    return;
  }
  FrameMemcpy frame_copy(FrameOf(state), cue.movie());
  BenchClock::duration copy{}, standin{}, reference{};
  uint64_t copy_allocations = 0;
  for (auto _ : state) {
    reference += TimeCalls(1, frame_copy);
    copy += cue.TimeCopy(&copy_allocations);
    standin += cue.TimeStandinCopy();
  }
  state.counters["copy_ns"] = NsPerCall(copy, 1);
  state.counters["standin_ns"] = NsPerCall(standin, kShortCallBatch);
  state.counters["memcpy_ns"] = NsPerCall(reference, 1);
}
BENCHMARK(CopyShowingCueAgainstMemcpy)
    ->Apply(WithMinimum)
    ->ArgsProduct({{480, 1200}, {16, 32}, {1, 2, 3}})
    ->ArgNames({"rows", "bits", "lines"});

const double kNothingToDrawGoal = 0.01;  // of the frame's memcpy
const double kOwnCodeGoal = 0.10;        // on top of FreeType's calls

bool RegisterCopyFigures() {
  for (int rows : {480, 768, 1200}) {
    // The whole export call, the stand-in's few ns of bookkeeping included:
    // the overlay's own share is too small to take a difference of.
    const std::string none = BenchName("CopyNoSubtitleFile/rows:%d/bits:32", rows);
    AddFigure({BenchName("copy, no subtitle file, %d rows: whole call / memcpy", rows),
               none + "@copy_ns",
               {},
               none + "@memcpy_ns",
               kNothingToDrawGoal,
               false});
    const std::string between = BenchName("CopyBetweenCues/rows:%d/bits:32", rows);
    AddFigure({BenchName("copy, between %d cues, %d rows: whole call / memcpy", kCuesBetween, rows),
               between + "@copy_ns",
               {},
               between + "@memcpy_ns",
               kNothingToDrawGoal,
               false});
  }
  for (int rows : {480, 1200})
    for (int bits : {16, 32})
      for (int lines : {1, 2, 3}) {
        const char* kArgs = "/rows:%d/bits:%d/lines:%d";
        const std::string split = BenchName("CopyShowingCue") + BenchName(kArgs, rows, bits, lines);
        AddFigure({BenchName("copy, cue of %d line(s), %d rows %d-bit: own code / FreeType", lines, rows, bits),
                   split + "@copy_ns",
                   {split + "@standin_ns", split + "@freetype_ns"},
                   split + "@freetype_ns",
                   kOwnCodeGoal,
                   false});
        const std::string frame = BenchName("CopyShowingCueAgainstMemcpy") + BenchName(kArgs, rows, bits, lines);
        AddFigure({BenchName("copy, cue of %d line(s), %d rows %d-bit: per call / memcpy", lines, rows, bits),
                   frame + "@copy_ns",
                   {frame + "@standin_ns"},
                   frame + "@memcpy_ns",
                   0,
                   true});
      }
  return true;
}
const bool kCopyFiguresRegistered = RegisterCopyFigures();

}  // namespace
