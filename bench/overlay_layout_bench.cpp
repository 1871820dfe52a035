// The layout computation, with its one blanking of the destination, against
// a plain memset of the same bytes.
#include <benchmark/benchmark.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "overlay/overlay.h"
#include "overlay_bench.h"

using namespace zamo::overlay;

namespace {

const double kLayoutGoal = 1.2;  // times the memset

FrameSize FrameOf(const benchmark::State& state) {
  return FrameFor(static_cast<uint32_t>(state.range(0)), static_cast<uint32_t>(state.range(1)) / 8);
}

void FrameMemset(benchmark::State& state) {
  const FrameSize frame = FrameOf(state);
  std::vector<uint8_t> destination(frame.Bytes(), 0x5A);
  for (auto _ : state) {
    memset(destination.data(), 0, destination.size());
    benchmark::DoNotOptimize(destination.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame.Bytes()));
}
BENCHMARK(FrameMemset)->Apply(WithMinimum)->ArgsProduct({{480, 768, 1200}, {16, 32}})->ArgNames({"rows", "bits"});

// Opens the committed font in `s` as an open without a movie path does.
bool OpenCommittedFont(OverlayState& s) {
  OverlaySetFontPath(s, CommittedFontPath().c_str());
  OverlayOpen(s, nullptr);
  return OverlayFontFace(s) != nullptr;
}

// The layout as the first copy after an open computes it: no line set yet
// (the open released it), the face open, the whole destination blanked.
void ComputeLayoutOnce(benchmark::State& state) {
  const FrameSize frame = FrameOf(state);
  std::vector<uint8_t> destination(frame.Bytes(), 0x5A);
  OwnedOverlayState s(OverlayCreate());
  if (!s || !OpenCommittedFont(*s)) {
    state.SkipWithError("font not opened");
    return;
  }
  for (auto _ : state) {
    OverlayRelayout(*s, destination.data(), frame.pitch, frame.rows);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(ComputeLayoutOnce)->Apply(WithMinimum)->ArgsProduct({{480, 768, 1200}, {16, 32}})->ArgNames({"rows", "bits"});

// The two in turn on the same buffer, each timed on its own, so that both
// see the same clock speed and the same caches; the figure takes these.
void LayoutAgainstMemset(benchmark::State& state) {
  const FrameSize frame = FrameOf(state);
  std::vector<uint8_t> destination(frame.Bytes(), 0x5A);
  OwnedOverlayState s(OverlayCreate());
  if (!s || !OpenCommittedFont(*s)) {
    state.SkipWithError("font not opened");
    return;
  }
  BenchClock::duration layout{}, blank{};
  for (auto _ : state) {
    blank += TimeCalls(1, [&] {
      memset(destination.data(), 0, destination.size());
      benchmark::ClobberMemory();
    });
    layout += TimeCalls(1, [&] {
      OverlayRelayout(*s, destination.data(), frame.pitch, frame.rows);
      benchmark::ClobberMemory();
    });
  }
  state.counters["layout_ns"] = NsPerCall(layout, 1);
  state.counters["memset_ns"] = NsPerCall(blank, 1);
}
BENCHMARK(LayoutAgainstMemset)
    ->Apply(WithMinimum)
    ->ArgsProduct({{480, 768, 1200}, {16, 32}})
    ->ArgNames({"rows", "bits"});

bool RegisterLayoutFigures() {
  for (int rows : {480, 768, 1200})
    for (int bits : {16, 32}) {
      const std::string pair = BenchName("LayoutAgainstMemset/rows:%d/bits:%d", rows, bits);
      AddFigure({BenchName("layout with blanking, %d rows %d-bit / memset", rows, bits),
                 pair + "@layout_ns",
                 {},
                 pair + "@memset_ns",
                 kLayoutGoal,
                 false});
    }
  return true;
}
const bool kLayoutFiguresRegistered = RegisterLayoutFigures();

}  // namespace
