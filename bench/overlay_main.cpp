// The overlay benchmarks' program: the shared fixtures, and a main that runs
// every benchmark, then prints the figures, each measured against its
// reference from the same run, and the machine it ran on.
#include <benchmark/benchmark.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>

#include "overlay/overlay.h"
#include "overlay_bench.h"
#include "tests/standin/standin.h"

using namespace zamo::overlay;

namespace {

// Nominal screen widths of the heights measured; the layout picks these.
struct DisplayWidthOf {
  uint32_t rows;
  uint32_t display_width;  // pixels
};
const DisplayWidthOf kDisplayWidths[] = {{480, 640}, {768, 1024}, {1200, 1600}};

const char kOneLine[] = "Where are you going?";
const char kTwoLines[] = "Home. It has been a long day, and the road back through the hills is longer than I remember.";
// Longer than three lines at every height measured, of short words, so each
// of the three lines comes out within a word of full.
const char kThreeFullLines[] =
    "The quick brown fox jumps over the lazy dog while the band plays on and on, "
    "and the quick brown fox jumps over the lazy dog again while the band plays on and on, "
    "and once more the quick brown fox jumps over the lazy dog while the band plays on and on, "
    "until the lazy dog wakes up and the quick brown fox runs away into the dark.";

VideoWord Word(const void* p) { return reinterpret_cast<VideoWord>(p); }

}  // namespace

FrameSize FrameFor(uint32_t rows, uint32_t bytes_per_pixel) {
  uint32_t display_width = 0;
  for (const DisplayWidthOf& entry : kDisplayWidths)
    if (entry.rows == rows) display_width = entry.display_width;
  return FrameSize{rows, bytes_per_pixel, display_width * bytes_per_pixel};
}

const char* CueTextForLines(int lines) {
  switch (lines) {
    case 1: return kOneLine;
    case 2: return kTwoLines;
    default: return kThreeFullLines;
  }
}

BenchMovie::BenchMovie(const FrameSize& frame, const char* subtitles)
    : state_(OverlayCreate()), frame_(frame), destination_(frame.Bytes()) {
  // The benchmarks can't run without their state.
  if (!state_) abort();
  StandinReset();
  // The stand-in paints nothing: its copy call is bookkeeping only.
  StandinSetMovieSize(0, 0);
  OverlaySetFontPath(*state_, CommittedFontPath().c_str());

  const std::string movie = dir_.Write("movie.bik", "movie");
  if (subtitles) dir_.Write("movie.bis", subtitles);
  movie_ = BinkOpen(Word(movie.c_str()), 0);
  OverlayOpen(*state_, movie.c_str());
  SetFrame(1);
  Copy();
}

BenchMovie::~BenchMovie() {
  OverlayClose(*state_);
  BinkClose(movie_);
}

void BenchMovie::SetFrame(uint32_t frame) { StandinSetFrame(reinterpret_cast<MovieHandle>(movie_), frame); }

VideoWord BenchMovie::Copy() {
  OverlayCopy(*state_, reinterpret_cast<MovieHandle>(movie_), destination_.data(), frame_.pitch, frame_.rows);
  return BinkCopyToBuffer(movie_, Word(destination_.data()), frame_.pitch, frame_.rows, 0, 0, frame_.bytes_per_pixel);
}

VideoWord BenchMovie::CopyWithoutOverlay() {
  return BinkCopyToBuffer(movie_, Word(destination_.data()), frame_.pitch, frame_.rows, 0, 0, frame_.bytes_per_pixel);
}

std::vector<Figure>& Figures() {
  static std::vector<Figure> figures;
  return figures;
}

bool AddFigure(const Figure& figure) {
  Figures().push_back(figure);
  return true;
}

std::string BenchName(const char* format, ...) {
  char text[160];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

benchmark::Counter NsPerCall(BenchClock::duration total, int calls_per_iteration) {
  const double ns = double(std::chrono::duration_cast<std::chrono::nanoseconds>(total).count());
  return benchmark::Counter(ns / calls_per_iteration, benchmark::Counter::kAvgIterations);
}

void WithMinimum(benchmark::internal::Benchmark* benchmark) {
  benchmark->ComputeStatistics("min", [](const std::vector<double>& values) {
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
  });
}

namespace {

// Prints as the console reporter does and keeps, per benchmark, its time per
// call in ns and its counters. With repetitions, the time is the fastest
// repetition's; the counters are the median's, since the times that
// counters hold come from pairs timed in turn within each iteration, and the
// medians keep each pair's two halves from different repetitions less apart.
class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  explicit CollectingReporter(OutputOptions options) : ConsoleReporter(options) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool aggregate = run.run_type == Run::RT_Aggregate;
      const bool fastest = aggregate && run.aggregate_name == "min";
      const bool median = aggregate && run.aggregate_name == "median";
      if (aggregate && !fastest && !median) continue;
      const std::string name = run.run_name.str();
      Result& result = results_[name];
      if (fastest || (!aggregate && !result.from_aggregate))
        result.ns = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
      if (median || (!aggregate && !result.from_aggregate))
        for (const auto& counter : run.counters) result.counters[counter.first] = counter.second.value;
      if (aggregate) result.from_aggregate = true;
    }
  }

  // The value of an operand (see Figure); false when it wasn't measured.
  bool Value(const std::string& operand, double* value) const {
    const size_t at = operand.find('@');
    auto found = results_.find(operand.substr(0, at));
    if (found == results_.end()) return false;
    if (at == std::string::npos) {
      *value = found->second.ns;
      return true;
    }
    auto counter = found->second.counters.find(operand.substr(at + 1));
    if (counter == found->second.counters.end()) return false;
    *value = counter->second;
    return true;
  }

 private:
  struct Result {
    bool from_aggregate = false;
    double ns = 0;
    std::map<std::string, double> counters;
  };
  std::map<std::string, Result> results_;
};

std::string CpuModel() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line)) {
    if (line.rfind("model name", 0) == 0) {
      const size_t colon = line.find(':');
      if (colon != std::string::npos) return line.substr(colon + 2);
    }
  }
  return "unknown";
}

std::string UtcDate() {
  char text[64];
  const time_t now = time(nullptr);
  struct tm utc;
  gmtime_r(&now, &utc);
  strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &utc);
  return text;
}

// Counters are shown as they are, times (and counters named *_ns) in the
// unit that suits them.
std::string Quantity(const std::string& operand, double value) {
  char text[64];
  const bool counter = operand.find('@') != std::string::npos;
  const bool time = !counter || (operand.size() > 3 && operand.compare(operand.size() - 3, 3, "_ns") == 0);
  if (!time) snprintf(text, sizeof text, "%.0f", value);
  else if (value >= 1e6) snprintf(text, sizeof text, "%.3f ms", value / 1e6);
  else if (value >= 1e3) snprintf(text, sizeof text, "%.2f us", value / 1e3);
  else snprintf(text, sizeof text, "%.1f ns", value);
  return text;
}

void PrintFigures(const CollectingReporter& reporter) {
  printf(
      "\nFigures (ratio = (measured - subtracted) / reference, each pair timed in turn within one benchmark of this "
      "run; counters: median of the repetitions, other times: fastest repetition)\n");
  printf("%-58s %14s %14s %10s %8s %s\n", "figure", "value", "reference", "ratio", "goal", "");
  for (const Figure& figure : Figures()) {
    double measured = 0, reference = 0;
    bool measured_all = reporter.Value(figure.measured, &measured) && reporter.Value(figure.reference, &reference);
    double value = measured;
    for (const std::string& operand : figure.subtracted) {
      double subtracted = 0;
      measured_all = measured_all && reporter.Value(operand, &subtracted);
      value -= subtracted;
    }
    if (!measured_all) continue;  // filtered out of this run
    const double ratio = reference != 0 ? value / reference : 0;
    char goal[32] = "";
    const char* verdict = "";
    if (figure.goal > 0) {
      snprintf(goal, sizeof goal, "%.3g", figure.goal);
      verdict = ratio <= figure.goal ? "met" : "NOT MET";
    }
    printf("%-58s %14s %14s %10.4g %8s %s", figure.title.c_str(), Quantity(figure.measured, value).c_str(),
           Quantity(figure.reference, reference).c_str(), ratio, goal, verdict);
    if (figure.frame_share) printf("  (%.2f %% of 16.7 ms)", 100.0 * value / kFrameBudgetNs);
    printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string cpu = CpuModel();
  const std::string date = UtcDate();
  benchmark::AddCustomContext("cpu_model", cpu);
  benchmark::AddCustomContext("date", date);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Colours only on a terminal: the results files are read as text.
  CollectingReporter reporter(isatty(fileno(stdout)) ? benchmark::ConsoleReporter::OO_ColorTabular
                                                     : benchmark::ConsoleReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintFigures(reporter);
  printf("\nMachine: %s, %ld cores online; %s\n", cpu.c_str(), sysconf(_SC_NPROCESSORS_ONLN), date.c_str());
  benchmark::Shutdown();
  return 0;
}
