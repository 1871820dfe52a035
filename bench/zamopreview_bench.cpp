// zamopreview's pipeline on a 640x480 MPEG-4 movie made by the ffmpeg
// command: the time per frame shown (decode, the overlay's copy call, the
// paint) in 32 and 16 bits, and the time of a seek into the movie's last
// group of pictures.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <string>

#include "bench_support.h"
#include "preview_pipeline.h"

using namespace zamo::zamopreview;

namespace {

const int kMovieFrames = 240;
const char kMovieCommand[] =
    "ffmpeg -hide_banner -nostdin -loglevel error -y -f lavfi -i testsrc2=size=640x480:rate=24000/1001 "
    "-frames:v 240 -c:v mpeg4 -g 12 -pix_fmt yuv420p -threads 1 ";
// One cue in three frames of every 24, as dialogue comes.
std::string Dialogue() {
  std::string file;
  for (int start = 1; start < kMovieFrames; start += 24)
    file += "{" + std::to_string(start) + "}{" + std::to_string(start + 16) +
            "}Where were you last night? Out, walking by the river.\n";
  return file;
}

struct Movie {
  ScopedTempDir dir;
  std::string path, subtitles;
  Movie() {
    path = dir.File("movie.mp4");
    subtitles = dir.Write("movie.mps", Dialogue());
    if (system((kMovieCommand + path).c_str()) != 0) path.clear();
  }
};

Movie& TheMovie() {
  static Movie movie;
  return movie;
}

PipelineOptions Options(uint32_t bits) {
  PipelineOptions options = DefaultPipelineOptions();
  options.movie = TheMovie().path;
  options.subtitles = TheMovie().subtitles;
  options.font = CommittedFontPath();
  options.bits = bits;
  options.audio = false;
  return options;
}

void BM_PreviewFrame(benchmark::State& state) {
  std::string error;
  PreviewPipeline* p = OpenPipeline(Options(uint32_t(state.range(0))), error);
  if (!p) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    if (!NextFrame(p)) {
      state.PauseTiming();
      SeekPipeline(p, 1);
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(PipelineBuffer(p));
  }
  ClosePipeline(p);
}
BENCHMARK(BM_PreviewFrame)->Arg(32)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_PreviewSeek(benchmark::State& state) {
  std::string error;
  PreviewPipeline* p = OpenPipeline(Options(32), error);
  if (!p) {
    state.SkipWithError(error.c_str());
    return;
  }
  SeekPipeline(p, 1);  // the index, made once
  for (auto _ : state) benchmark::DoNotOptimize(SeekPipeline(p, kMovieFrames - 5));
  ClosePipeline(p);
}
BENCHMARK(BM_PreviewSeek)->Unit(benchmark::kMillisecond);

}  // namespace
