// The patcher's time on a 256 MiB file held in the page cache, against
// reading the same file in pieces of the patcher's chunk (read_in_pieces) in
// the same run, and the scan's own speed over one hot chunk.
//
// A program of the software's size is patched in milliseconds either way, so
// the guard only catches a regression: with one match per MiB in a file that
// reached the cache in 128 KiB pieces, the patcher takes at most
// kGuardTimesRead times the read, in the median of the repetitions' ratios;
// the program exits with status 1 otherwise.
//
//   build/host/bench/patcher_bench
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench_support.h"
#include "patcher/patch_file.h"
#include "patcher/patch_scan.h"

extern char** environ;

using namespace zamo::patcher;

namespace {

constexpr size_t kFileBytes = size_t(256) << 20;
constexpr int kTimedRuns = 11;
constexpr double kGuardTimesRead = 3.0;
constexpr int64_t kGuardBytesPerMatch = int64_t(1) << 20;
constexpr int64_t kGuardBytesPerWrite = int64_t(128) << 10;

// patch / read of each repetition of the guarded case.
std::vector<double> g_guarded_ratios;

// Uniform random bytes, so one byte in 128 is a "B" or "b", with one match in
// mixed letter case at a random offset in every `bytes_per_match`.
std::string BenchmarkBytes(size_t bytes, size_t bytes_per_match) {
  std::string data(bytes, '\0');
  uint64_t state = 0x9E3779B97F4A7C15u;
  for (size_t i = 0; i + 8 <= bytes; i += 8) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    memcpy(&data[i], &state, 8);
  }
  const char* kSpellings[] = {"Bink", "bink", "BINK", "bInK"};
  for (size_t at = 0, k = 0; at + bytes_per_match <= bytes; at += bytes_per_match, ++k) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    data.replace(at + state % (bytes_per_match - 4), 4, kSpellings[k % 4]);
  }
  return data;
}

double Seconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec + now.tv_nsec * 1e-9;
}

// Runs `program` with its standard output on /dev/null; returns the seconds
// it took, or a negative value when it didn't exit with status 0.
double TimeProgram(const std::vector<std::string>& arguments) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  double start = Seconds();
  pid_t child = 0;
  int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  int status = -1;
  if (spawned == 0) waitpid(child, &status, 0);
  double seconds = Seconds() - start;
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Writes `bytes` to `path` in writes of `piece` bytes each, or in one when
// `piece` is 0. Returns false on failure.
bool WriteInPieces(const std::string& path, const std::string& bytes, size_t piece) {
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) return false;
  bool written = true;
  for (size_t at = 0; written && at < bytes.size(); at += piece == 0 ? bytes.size() : piece) {
    size_t count = std::min(piece == 0 ? bytes.size() : piece, bytes.size() - at);
    written = fwrite(bytes.data() + at, 1, count, file) == count;
  }
  return fclose(file) == 0 && written;
}

// The arguments are the bytes per match, and the bytes per write with which
// the file was written (0: all in one). Each match costs the file system a
// write of four bytes, which costs more the larger the piece of the file cache
// that holds it; and how large the pieces are depends on how the file came
// into the cache. On the machine we measured, a file written in pieces of
// 128 KiB, as `cp` and `cat` write, took some 7 us per match, the time of
// reading about 64 KiB from the cache, and one written in one go some 30 to
// 70 us. So one match per MiB measures mostly the read and the scan, one per
// 64 KiB mostly the writes, and the file written in one go the cost of its
// large pieces.
void BM_PatchFileAgainstRead(benchmark::State& state) {
  ScopedTempDir dir;
  std::string target = dir.File("game.exe");
  if (!WriteInPieces(target, BenchmarkBytes(kFileBytes, static_cast<size_t>(state.range(0))),
                     static_cast<size_t>(state.range(1)))) {
    state.SkipWithError("could not write the file");
    return;
  }
  std::vector<double> read_seconds, patch_seconds;
  TimeProgram({READ_IN_PIECES_BINARY, target});  // into the page cache
  for (auto _ : state) {
    // Each run alternates with a read of the same file, so that both see the
    // same machine; apply and revert alternate, which keeps the file's matches.
    double read = TimeProgram({READ_IN_PIECES_BINARY, target});
    bool revert = patch_seconds.size() % 2 == 1;
    double patch = revert ? TimeProgram({PATCHER_BINARY, "-u", "-d", dir.path(), "game.exe"})
                          : TimeProgram({PATCHER_BINARY, "-d", dir.path(), "game.exe"});
    if (read < 0 || patch < 0) {
      state.SkipWithError("the read or the patcher failed");
      break;
    }
    read_seconds.push_back(read);
    patch_seconds.push_back(patch);
    state.SetIterationTime(patch);
  }
  if (patch_seconds.empty()) return;
  double read = Median(read_seconds), patch = Median(patch_seconds);
  state.SetBytesProcessed(static_cast<int64_t>(kFileBytes) * state.iterations());
  state.counters["read_ms"] = read * 1e3;
  state.counters["patch_ms"] = patch * 1e3;
  state.counters["patch_per_read"] = patch / read;
  if (state.range(0) == kGuardBytesPerMatch && state.range(1) == kGuardBytesPerWrite) {
    g_guarded_ratios.push_back(patch / read);
  }
}
BENCHMARK(BM_PatchFileAgainstRead)
    ->Args({kGuardBytesPerMatch, kGuardBytesPerWrite})
    ->Args({64 << 10, kGuardBytesPerWrite})
    ->Args({kGuardBytesPerMatch, 0})
    ->UseManualTime()
    ->Iterations(kTimedRuns)
    ->Unit(benchmark::kMillisecond);

// The scan alone over one chunk of the same kind of bytes, in memory and in
// the cache, as the chunk is after its read.
void BM_ScanHotChunk(benchmark::State& state) {
  std::string data = BenchmarkBytes(kChunkBytes, kChunkBytes / 4);
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data.data());
  size_t matches = 0;
  for (auto _ : state) {
    uint32_t matched = 0;
    for (size_t end = FindMatchEnd(bytes, kChunkBytes, 0, "Bink", &matched); end < kChunkBytes;
         end = FindMatchEnd(bytes, kChunkBytes, end + 1, "Bink", &matched)) {
      ++matches;
    }
    benchmark::DoNotOptimize(matches);
  }
  state.SetBytesProcessed(static_cast<int64_t>(data.size()) * state.iterations());
}
BENCHMARK(BM_ScanHotChunk);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_guarded_ratios.empty()) return 0;  // filtered out of this run
  const double ratio = Median(g_guarded_ratios);
  const bool met = ratio <= kGuardTimesRead;
  printf("\nGuard: the patcher takes %.2f times the read in the median of %zu repetitions (at most %.1f): %s\n", ratio,
         g_guarded_ratios.size(), kGuardTimesRead, met ? "met" : "NOT MET");
  return met ? 0 : 1;
}
