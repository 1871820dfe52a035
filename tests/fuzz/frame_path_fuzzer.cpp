// Fuzz harness of the frame path: an arbitrary subtitle file (or none, or a
// directory in its place), with or without the font, then an arbitrary
// sequence of opens, copies and closes through the exports against the
// stand-in video library. Every copy brings a fresh heap destination of
// exactly pitch x height bytes with poisoned guard bytes around it, poisoned
// again right after the call, so that a write outside it, or into an earlier
// one, is caught by AddressSanitizer.
// Every export must return what the video library returned, with the words
// it was given, and the line set must keep its invariants.
//
// Input: two bytes of subtitle length, the subtitle file, one byte of
// options, then the operations, each an opcode byte and its operands.
#include <sanitizer/asan_interface.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "overlay/src/exports.h"
#include "overlay/src/lifecycle.h"
#include "overlay/src/platform.h"
#include "overlay/src/video_library.h"
#include "tests/standin/standin.h"
#include "tests/support/test_support.h"

using namespace zamo::overlay;

namespace {

// Destinations stay below this, so the fuzzer stays inside its memory limit;
// large heights come with small pitches.
const uint64_t kMaxDestinationBytes = 4u << 20;
const size_t kMaxOperations = 4096;
const size_t kMaxOpenMovies = 8;

// Poisoned bytes before and after every destination.
const size_t kGuardBytes = 64 << 10;
// Destinations alternate between this many places.
const int kDestinationPlaces = 2;
const size_t kAsanGranule = 8;  // bytes; poisoning is exact only from a granule's start

const uint32_t kTableHeights[] = {200, 240, 400, 480, 600, 720, 768, 864, 960, 1024, 1200};
const uint32_t kCommonPitches[] = {640, 1280, 1536, 1920, 2048, 2400, 2560, 2816, 3072, 3200, 4096, 5120, 6400};
const uint32_t kNoFontSizeHeights = 45;          // rows below which the font size is 0
const uint32_t kFirstWrappedSizeHeight = 11378;  // 45 heights from here have font size 256 = 0
const uint32_t kWrappedSizeHeights = 45;

enum : uint8_t {
  kNoSubtitleFile = 1 << 0,
  kSubtitleDirectory = 1 << 1,
  kWithFont = 1 << 2,
};

// The files of every run, made once per process.
struct Files {
  ScopedTempDir dir;
  std::string movie = dir.Write("m.bik", "movie");
  std::string subtitles = dir.File("m.bis");
  std::string absent_movie = dir.File("absent.bik");
  std::string font = dir.CopyFont();
};

// The destinations: each place is one heap block, all poisoned but for the
// destination of the current copy call. Reusing the blocks keeps the runs
// fast (a fresh block of megabytes per call costs page faults); the poisoning
// catches what a fresh block's redzones would.
struct Destinations {
  uint8_t* blocks[kDestinationPlaces];
  Destinations() {
    for (uint8_t*& block : blocks) {
      block = static_cast<uint8_t*>(malloc(kGuardBytes + kMaxDestinationBytes + kGuardBytes));
      ASAN_POISON_MEMORY_REGION(block, kGuardBytes + kMaxDestinationBytes + kGuardBytes);
    }
  }
  // `bytes` bytes at the end of the place, but for less than a granule, so
  // that the guard after it starts right at its last byte.
  uint8_t* Acquire(int place, size_t bytes) {
    uint8_t* destination = blocks[place] + kGuardBytes + ((kMaxDestinationBytes - bytes) & ~(kAsanGranule - 1));
    ASAN_UNPOISON_MEMORY_REGION(destination, bytes);
    return destination;
  }
  void Release(uint8_t* destination, size_t bytes) { ASAN_POISON_MEMORY_REGION(destination, bytes); }
};

Destinations& TheDestinations() {
  static Destinations destinations;
  return destinations;
}

Files& TheFiles() {
  static Files files;
  return files;
}

void PlaceSubtitles(const Files& files, uint8_t options, const std::string& bytes) {
  std::error_code error;
  std::filesystem::remove_all(files.subtitles, error);
  if (options & kNoSubtitleFile) return;
  if (options & kSubtitleDirectory) {
    std::filesystem::create_directory(files.subtitles, error);
    return;
  }
  FILE* out = fopen(files.subtitles.c_str(), "wb");
  FUZZ_CHECK(out != nullptr);
  fwrite(bytes.data(), 1, bytes.size(), out);
  fclose(out);
}

VideoWord Word(const void* p) { return reinterpret_cast<VideoWord>(p); }

// The stand-in's own painting is not what is tested here: a small movie
// rectangle keeps the runs fast.
const uint32_t kMovieWidth = 16, kMovieHeight = 8;  // pixels

// Forgets the calls so far, so that the next export's call is the only one.
void ResetVideoLibrary() {
  StandinReset();
  StandinSetMovieSize(kMovieWidth, kMovieHeight);
}

// The one call the export made must be the video library's, with the same
// words, and the export must return its result.
void CheckForwarded(const char* name, VideoWord result, std::initializer_list<VideoWord> words) {
  FUZZ_CHECK(StandinCallCount() == 1);
  const StandinCall* call = StandinCallAt(0);
  FUZZ_CHECK(strcmp(call->name, name) == 0);
  FUZZ_CHECK(call->words == words.size());
  size_t i = 0;
  for (VideoWord word : words) FUZZ_CHECK(call->args[i++] == word);
  FUZZ_CHECK(result == call->result);
}

// Every line is terminated inside its buffer and the non-empty lines come
// first. Right after a wrap each line also fits the current characters per
// line; between wraps the lines may still be those of an earlier layout with
// more characters per line (a recomputed layout keeps the line set's text),
// which the drawing reads only up to the current characters per line.
void CheckLineSet(const OverlayState& s, bool wrapped) {
  if (!s.lines) return;
  const uint32_t m = s.layout.chars_per_line;
  FUZZ_CHECK(s.lines->buffer_bytes >= m + 1);
  bool empty_seen = false;
  for (const char* line : s.lines->lines) {
    FUZZ_CHECK(line != nullptr);
    FUZZ_CHECK(memchr(line, '\0', s.lines->buffer_bytes) != nullptr);
    if (wrapped) FUZZ_CHECK(line[m] == '\0');
    if (empty_seen) FUZZ_CHECK(line[0] == '\0');
    empty_seen = empty_seen || line[0] == '\0';
  }
}

uint32_t Height(FuzzInput& in) {
  switch (in.Byte() % 7) {
    case 0: return in.Byte() % kNoFontSizeHeights;
    case 1: return kFirstWrappedSizeHeight + in.Byte() % kWrappedSizeHeights;
    case 2: return kTableHeights[in.Byte() % (sizeof kTableHeights / sizeof kTableHeights[0])];
    case 3: return 65536 + in.Half();
    case 4: return in.Word();
    case 5: return in.Half();
    default: return kNoFontSizeHeights + in.Byte();
  }
}

uint32_t Pitch(FuzzInput& in) {
  switch (in.Byte() % 6) {
    case 0: return 0;
    case 1: return 1 + in.Byte() % 16;
    case 2: return kCommonPitches[in.Byte() % (sizeof kCommonPitches / sizeof kCommonPitches[0])];
    case 3: return kCommonPitches[in.Byte() % (sizeof kCommonPitches / sizeof kCommonPitches[0])] + in.Byte() - 128;
    case 4: return in.Half();
    default: return in.Word();
  }
}

uint32_t Frame(FuzzInput& in, uint32_t previous) {
  switch (in.Byte() % 4) {
    case 0: return in.Byte();
    case 1: return in.Word();
    case 2: return previous + 1;
    default: return previous;
  }
}

struct Run {
  std::vector<VideoWord> movies;  // open handles of the stand-in
  uint32_t frame = 0;
};

// A handle for a call: null, or one of the open movies.
VideoWord PickMovie(FuzzInput& in, const Run& run, size_t* index) {
  const uint8_t pick = in.Byte();
  if (pick == 0 || run.movies.empty()) return 0;
  *index = (pick - 1) % run.movies.size();
  return run.movies[*index];
}

void Open(FuzzInput& in, Run& run, const Files& files) {
  const char* path = nullptr;
  switch (in.Byte() % 4) {
    case 0: path = files.movie.c_str(); break;
    case 1: path = files.absent_movie.c_str(); break;
    case 2: path = ""; break;
    default: break;  // null
  }
  const VideoWord flags = in.Byte();
  ResetVideoLibrary();
  const VideoWord movie = ZamoOpen(Word(path), flags);
  CheckForwarded("Open", movie, {Word(path), flags});
  if (movie) run.movies.push_back(movie);
}

void Copy(FuzzInput& in, Run& run) {
  size_t index = 0;
  const VideoWord movie = PickMovie(in, run, &index);
  run.frame = Frame(in, run.frame);
  uint32_t pitch = Pitch(in);
  uint32_t height = Height(in);
  if (uint64_t(pitch) * height > kMaxDestinationBytes) {
    if (in.Byte() & 1) {
      pitch = static_cast<uint32_t>(kMaxDestinationBytes / height);
    } else {
      height = static_cast<uint32_t>(kMaxDestinationBytes / pitch);
    }
  }
  const uint8_t where = in.Byte();
  const bool null_destination = where % 16 == 0;
  const int place = (where >> 4) % kDestinationPlaces;
  const VideoWord x = in.Byte() % 4, y = in.Byte() % 4, flags = in.Byte();
  const size_t bytes = size_t(uint64_t(pitch) * height);
  uint8_t* destination = null_destination ? nullptr : TheDestinations().Acquire(place, bytes);
  if (movie) StandinSetFrame(reinterpret_cast<MovieHandle>(movie), run.frame);
  ResetVideoLibrary();
  const uint32_t active_before = ExportedOverlay().active_cue;
  const VideoWord result = ZamoCopyToBuffer(movie, Word(destination), pitch, height, x, y, flags);
  CheckForwarded("CopyToBuffer", result, {movie, Word(destination), pitch, height, x, y, flags});
  // A cue that became active was wrapped in this call.
  const OverlayState& s = ExportedOverlay();
  CheckLineSet(s, s.active_cue != 0 && s.active_cue != active_before);
  // The band pointer is good for this call only; any later write through it
  // hits poisoned bytes.
  if (destination) TheDestinations().Release(destination, bytes);
}

void Close(FuzzInput& in, Run& run) {
  size_t index = 0;
  const VideoWord movie = PickMovie(in, run, &index);
  ResetVideoLibrary();
  const VideoWord result = ZamoClose(movie);
  CheckForwarded("Close", result, {movie});
  if (movie) run.movies.erase(run.movies.begin() + static_cast<std::ptrdiff_t>(index));
  const OverlayState& s = ExportedOverlay();
  FUZZ_CHECK(s.cues == nullptr && s.lines == nullptr);
  FUZZ_CHECK(s.font.face == nullptr && s.font.library == nullptr);
  FUZZ_CHECK(!s.layout.ready && s.layout.writer == nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Files& files = TheFiles();
  FuzzInput in{data, size};
  const std::string subtitles = in.Bytes(in.Half());
  const uint8_t options = in.Byte();
  PlaceSubtitles(files, options, subtitles);

  // Each run starts from the state at load, with or without a font.
  ResetExportedOverlay();
  if (options & kWithFont) {
    // The font lies in the files' directory as subfont.ttf: the attach finds
    // it there, as the DLL's finds it in the software's directory.
    std::filesystem::current_path(files.dir.path());
    OverlayProcessAttach();
  }

  Run run;
  for (size_t n = 0; n < kMaxOperations && !in.Empty(); ++n) {
    switch (in.Byte() % 6) {
      case 0:
        if (run.movies.size() < kMaxOpenMovies) Open(in, run, files);
        break;
      case 1: Close(in, run); break;
      default: Copy(in, run); break;
    }
  }
  for (VideoWord movie : run.movies) ZamoClose(movie);
  ResetExportedOverlay();
  StandinReset();
  return 0;
}
