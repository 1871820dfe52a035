// zamopreview's pipeline on a 640x480 MPEG-4 movie made by the ffmpeg
// command: the time per frame shown (decode, the overlay's copy call, the
// paint) in 32 and 16 bits, and the time of a seek into the movie's last
// group of pictures. Then the whole tool's peak heap where a movie or a
// subtitle file could make it grow: an hour of sound after the last frame
// (-o), and a sheet of 20,000 cues (--sheet), each beside the same run with
// ten cues and no trailing sound, which it must not pass by more than a
// page of tiles.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "bench_support.h"
#include "heap_counter.h"
#include "tools/zamopreview/preview_pipeline.h"
#include "tools/zamopreview/sheet_pages.h"
#include "tools/zamopreview/zamopreview.h"
#include "tools/zamopreview/zamopreview_internal.h"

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

// --- peak heap of the whole tool

// The default buffer, which the sheet's tiles picture.
const uint32_t kBufferWidth = 640, kBufferHeight = 480;
// A page of tiles: each tile's thumbnail and strip, held until the page
// fills, and the page's own RGB picture, as the sheet lays them out.
uint64_t PageBytes() {
  const PreviewGeometry g = {kBufferWidth, kBufferHeight, 32, 0, 0, 0, 0, kBufferWidth * 4};
  const std::vector<uint8_t> buffer(size_t(g.pitch) * g.height);
  const uint64_t tile_bytes = MakeThumbnail(g, buffer.data()).size() + MakeSheetStrip(g, buffer.data()).size();
  const uint32_t tiles = SheetPageTiles(g);
  const SheetPageLayout page = LayOutSheetPage(g, tiles);
  return tiles * tile_bytes + uint64_t(page.width) * page.height * 3;
}

zamo::ExitStatus Run(std::vector<std::string> args) {
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  std::string out, err;
  return zamo::zamopreview::RunZamopreview(int(argv.size()), argv.data(), out, err);
}

// The peak heap of a zamopreview run, over what was live before it.
uint64_t PeakOf(const std::vector<std::string>& args, int& status) {
  const HeapCounts before = CurrentHeapCounts();
  ResetHeapPeak();
  status = Run(args);
  return CurrentHeapCounts().peak_bytes - before.live_bytes;
}

std::string Cues(int count, int every) {
  std::string file;
  for (int i = 0; i < count; ++i)
    file +=
        "{" + std::to_string(1 + i * every) + "}{" + std::to_string(2 + i * every) + "}Where were you last night?\n";
  return file;
}

// One frame of 640x480, then `seconds` of a stereo tone at 48 kHz.
void BM_PreviewPeakHeapTrailingAudio(benchmark::State& state) {
  ScopedTempDir dir;
  // No trailing sound: the tone as long as the frame (a duration of 0 would be endless).
  const std::string movie = dir.File("movie.mkv"), seconds = state.range(0) ? std::to_string(state.range(0)) : "0.04";
  const std::string make =
      "ffmpeg -hide_banner -nostdin -loglevel error -y -f lavfi -i testsrc2=size=640x480:rate=25:duration=0.04 "
      "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=" +
      seconds + " -ac 2 -c:v ffv1 -c:a flac " + movie;
  if (system(make.c_str()) != 0) {
    state.SkipWithError("the ffmpeg command could not make the movie");
    return;
  }
  const std::string cues = dir.Write("movie.mks", Cues(10, 1));
  uint64_t peak = 0;
  int status = 0;
  for (auto _ : state) peak = PeakOf({"--font", CommittedFontPath(), movie, cues, "-o", dir.File("shown.mkv")}, status);
  if (status > 1) state.SkipWithError("zamopreview failed");
  state.counters["peak_heap_MB"] = double(peak) / 1e6;
  state.counters["trailing_audio_s"] = double(state.range(0));
}
BENCHMARK(BM_PreviewPeakHeapTrailingAudio)->Arg(0)->Arg(3600)->Iterations(1)->Unit(benchmark::kSecond);

// A sheet of `cues` cues of one frame each, every one shown, on a movie of
// 20,000 small frames in the default buffer.
const int kSheetMovieFrames = 20000;
void BM_PreviewPeakHeapSheet(benchmark::State& state) {
  ScopedTempDir dir;
  const int cues = int(state.range(0));
  const std::string movie = dir.File("movie.mkv");
  const std::string make =
      "ffmpeg -hide_banner -nostdin -loglevel error -y -f lavfi -i testsrc2=size=64x48:rate=25 -frames:v " +
      std::to_string(kSheetMovieFrames) + " -c:v ffv1 " + movie;
  if (system(make.c_str()) != 0) {
    state.SkipWithError("the ffmpeg command could not make the movie");
    return;
  }
  const std::string subtitles = dir.Write("movie.mks", Cues(cues, 1));
  uint64_t peak = 0;
  int status = 0;
  for (auto _ : state)
    peak = PeakOf({"--font", CommittedFontPath(), movie, subtitles, "--sheet", dir.File("sheet.png")}, status);
  if (status > 1) state.SkipWithError("zamopreview failed");
  state.counters["peak_heap_MB"] = double(peak) / 1e6;
  state.counters["page_of_tiles_MB"] = double(PageBytes()) / 1e6;
}
BENCHMARK(BM_PreviewPeakHeapSheet)->Arg(10)->Arg(100)->Arg(20000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
