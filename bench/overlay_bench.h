// Shared pieces of the overlay benchmarks: the frame sizes measured, a movie
// opened through the exports against the stand-in video library, the heap
// counter, and the table of figures that the run prints at its end.
//
// Glossary
//   reference  what a figure is measured against, timed in turn with it in
//              the same benchmark: a memcpy or memset of the frame,
//              FreeType's calls alone, a plain read of the file
//   overhead   the overlay's own time in a copy call: the export's time less
//              the stand-in video library's own copy call
#pragma once

#include <benchmark/benchmark.h>
#include <stddef.h>
#include <stdint.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "heap_counter.h"
#include "overlay/overlay.h"

// A state of the benchmark's own, destroyed with it.
struct OverlayStateRelease {
  void operator()(zamo::overlay::OverlayState* s) const { zamo::overlay::OverlayDestroy(s); }
};
typedef std::unique_ptr<zamo::overlay::OverlayState, OverlayStateRelease> OwnedOverlayState;

// One 60 fps frame: the budget of a copy call in the software.
const double kFrameBudgetNs = 1e9 / 60.0;

// The destination of a copy call: pitch x rows bytes, for the display width
// that the layout finds for these rows.
struct FrameSize {
  uint32_t rows;
  uint32_t bytes_per_pixel;
  uint32_t pitch;  // bytes
  uint64_t Bytes() const { return uint64_t(pitch) * rows; }
};
FrameSize FrameFor(uint32_t rows, uint32_t bytes_per_pixel);

// The cue texts shown: one line, two lines (the sample's long cue) and three
// full lines at every height measured.
const char* CueTextForLines(int lines);

// A movie opened through the exports, with the committed font and an
// optional subtitle file, and its first copy call made (layout computed,
// destination blanked). The stand-in paints nothing, so a timed copy call
// costs the overlay's work plus the stand-in's bookkeeping only.
class BenchMovie {
 public:
  // `subtitles` null: no subtitle file beside the movie.
  BenchMovie(const FrameSize& frame, const char* subtitles);
  ~BenchMovie();
  BenchMovie(const BenchMovie&) = delete;
  BenchMovie& operator=(const BenchMovie&) = delete;

  void SetFrame(uint32_t frame);
  // One copy call as the export makes it: the overlay's, then the stand-in's.
  VideoWord Copy();
  // The stand-in's own copy call with the same words, without the overlay.
  VideoWord CopyWithoutOverlay();
  uint8_t* destination() { return destination_.data(); }
  const zamo::overlay::OverlayState& state() const { return *state_; }

 private:
  OwnedOverlayState state_;
  FrameSize frame_;
  ScopedTempDir dir_;
  VideoWord movie_ = 0;
  std::vector<uint8_t> destination_;
};

// The figures printed after the run, each a ratio against its reference
// measured in the same run. An operand names a benchmark ("CopyNoSubtitleFile/rows:480"),
// whose time per call in ns it stands for, or a benchmark and one of its
// counters ("LoadCueFile/cues:200000@peak_bytes"). Registered by the
// benchmark files at static initialisation.
struct Figure {
  std::string title;
  // Ratio = (measured - every subtracted one) / reference.
  std::string measured;
  std::vector<std::string> subtracted;
  std::string reference;
  double goal;       // the ratio must stay at or below it; 0 = no goal
  bool frame_share;  // also print measured - subtracted as a share of 16.7 ms
};
bool AddFigure(const Figure& figure);

// Adds the fastest repetition ("_min") to a benchmark's aggregates. The
// figures use it: on a shared machine the fastest of a few repetitions is the
// one least disturbed by other processes, for the measured call and its
// reference alike.
void WithMinimum(benchmark::internal::Benchmark* benchmark);

// Both sides of a ratio are timed in turn within each iteration of one
// benchmark, each over a batch of calls long enough for the clock, so that
// both see the same clock speed, the same caches and the same neighbours on
// the machine. TimeCalls times one batch; NsPerCall makes the counter of a
// side from its total time and its calls per iteration.
typedef std::chrono::steady_clock BenchClock;
template <class Call>
BenchClock::duration TimeCalls(int calls, Call call) {
  const BenchClock::time_point start = BenchClock::now();
  for (int i = 0; i < calls; ++i) call();
  return BenchClock::now() - start;
}
benchmark::Counter NsPerCall(BenchClock::duration total, int calls_per_iteration);

// A benchmark's name from a printf format, for the operands of a Figure.
std::string BenchName(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::vector<Figure>& Figures();
