// The scenario runner: reads the command line and plays the movie through
// the calls it is given.
#include "scenario.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>

namespace {

const uint32_t kStandinBytesPerPixelMask = 0xF;  // the stand-in's copy flags
const uint32_t kDefaultBytesPerPixel = 4;
const uint32_t kMaxBuffers = 2;
const double kMicrosPerSecond = 1e6;

// Base 0 lets strtoul take decimal, hex and octal, so "0x10" is 16 and "010" is 8. Empty text or
// trailing characters fail, and then *value is left as it was.
bool ParseNumber(const char* text, uint32_t* value) {
  char* end = nullptr;
  unsigned long parsed = strtoul(text, &end, 0);
  if (end == text || *end) return false;
  *value = static_cast<uint32_t>(parsed);
  return true;
}

// "1,100-102,150": single frames and inclusive ranges, in the given order.
bool ParseFrames(const char* text, std::vector<uint32_t>* frames) {
  // A later --frames replaces the earlier list instead of adding to it.
  frames->clear();
  std::string list = text;
  size_t start = 0;
  // The <= gives a trailing comma or an empty list one last empty item, which ParseNumber rejects.
  // "1,100-102" gives 1, 100, 101, 102.
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    std::string item = list.substr(start, comma - start);
    size_t dash = item.find('-');
    uint32_t first, last;
    if (dash == std::string::npos) {
      if (!ParseNumber(item.c_str(), &first)) return false;
      last = first;
    } else if (!ParseNumber(item.substr(0, dash).c_str(), &first) ||
               !ParseNumber(item.substr(dash + 1).c_str(), &last) || last < first) {
      return false;
    }
    // The 64-bit counter lets a range that ends at 0xFFFFFFFF stop; a 32-bit one would wrap to 0
    // and stay <= last.
    for (uint64_t frame = first; frame <= last; ++frame) frames->push_back(static_cast<uint32_t>(frame));
    start = comma + 1;
  }
  return !frames->empty();
}

// The stand-in's handle is a record of ours whose fifth word is the frame
// number; the software moves it to the frame it copies next, where the real
// library's decoder would have advanced it.
void SetMovieFrame(VideoWord handle, uint32_t frame) {
  // The handle is used as an address, so callers must rule out 0 first.
  reinterpret_cast<uint32_t*>(handle)[kMovieFrameWordIndex] = frame;
}

double SteadyClockSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool WriteRaw(const std::string& path, const std::vector<uint8_t>& buffer) {
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) return false;
  bool written = fwrite(buffer.data(), 1, buffer.size(), file) == buffer.size();
  // fclose comes first so that the file is closed even after a short write, and a failure to flush
  // counts as a failed write.
  return fclose(file) == 0 && written;
}

}  // namespace

bool ParseScenario(int argc, char** argv, Scenario* s) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    bool ok = true;
    if (!strcmp(arg, "--forwarding")) {
      s->forwarding = true;
      continue;
    }
    if (!strcmp(arg, "--time")) {
      s->time = true;
      continue;
    }
    if (arg[0] != '-') {
      s->movie = arg;
      continue;
    }
    if (!value) {
      fprintf(stderr, "%s: %s needs a value\n", argv[0], arg);
      return false;
    }
    ++i;
    if (!strcmp(arg, "--pitch")) {
      ok = ParseNumber(value, &s->pitch) && s->pitch > 0;
    } else if (!strcmp(arg, "--height")) {
      ok = ParseNumber(value, &s->height) && s->height > 0;
    } else if (!strcmp(arg, "--flags")) {
      ok = ParseNumber(value, &s->flags);
    } else if (!strcmp(arg, "--at")) {
      ok = sscanf(value, "%u,%u", &s->x, &s->y) == 2;
    } else if (!strcmp(arg, "--fill")) {
      ok = ParseNumber(value, &s->fill) && s->fill <= UINT8_MAX;
    } else if (!strcmp(arg, "--buffers")) {
      ok = ParseNumber(value, &s->buffers) && s->buffers >= 1 && s->buffers <= kMaxBuffers;
    } else if (!strcmp(arg, "--frames")) {
      ok = ParseFrames(value, &s->frames);
    } else if (!strcmp(arg, "--only")) {
      std::vector<uint32_t> only;
      ok = ParseFrames(value, &only);
      s->only.insert(only.begin(), only.end());
    } else if (!strcmp(arg, "--repitch")) {
      ok = sscanf(value, "%u,%u", &s->repitch_from, &s->repitch) == 2 && s->repitch_from > 0 && s->repitch > 0;
    } else if (!strcmp(arg, "--raw")) {
      s->raw_dir = value;
    } else {
      ok = false;
    }
    if (!ok) {
      fprintf(stderr, "%s: can't use %s %s\n", argv[0], arg, value);
      return false;
    }
  }
  if (s->movie.empty()) {
    fprintf(stderr, "usage: %s [options] <movie path> (options in tests/e2e/scenario.h)\n", argv[0]);
    return false;
  }
  return true;
}

// The low four bits of the flags give the size: 0x12 gives 2, while 0x10 has none set and falls
// back to 4.
uint32_t ScenarioBytesPerPixel(const Scenario& s) {
  uint32_t bytes = s.flags & kStandinBytesPerPixelMask;
  return bytes ? bytes : kDefaultBytesPerPixel;
}

int RunScenario(const Scenario& s, const MovieCalls& calls) {
  uint32_t pitch = s.pitch;
  std::vector<std::vector<uint8_t>> buffers(s.buffers, std::vector<uint8_t>(size_t(pitch) * s.height, uint8_t(s.fill)));

  if (calls.checkpoint) calls.checkpoint("before the open");
  const VideoWord handle = calls.open(reinterpret_cast<VideoWord>(s.movie.c_str()), 0);
  printf("open %s: %s\n", s.movie.c_str(), handle ? "a movie" : "no movie");
  if (calls.checkpoint) calls.checkpoint("after the open");

  int status = 0;
  uint32_t written = 0;
  double (*const clock_seconds)() = s.clock_seconds ? s.clock_seconds : SteadyClockSeconds;
  const double loop_start = s.time ? clock_seconds() : 0;
  for (size_t k = 0; k < s.frames.size(); ++k) {
    const uint32_t frame = s.frames[k];
    if (s.repitch_from && k == s.repitch_from) {
      pitch = s.repitch;
      for (std::vector<uint8_t>& b : buffers) b.assign(size_t(pitch) * s.height, uint8_t(s.fill));
    }
    std::vector<uint8_t>& buffer = buffers[k % buffers.size()];
    if (handle) SetMovieFrame(handle, frame);
    calls.copy(handle, reinterpret_cast<VideoWord>(buffer.data()), pitch, s.height, s.x, s.y, s.flags);
    if (s.raw_dir.empty() || (!s.only.empty() && !s.only.count(frame))) continue;
    char name[64];
    snprintf(name, sizeof name, "/copy-%03u-frame-%04u.raw", static_cast<unsigned>(k), frame);
    if (WriteRaw(s.raw_dir + name, buffer)) {
      ++written;
    } else {
      fprintf(stderr, "could not write %s%s\n", s.raw_dir.c_str(), name);
      status = 1;
    }
  }
  if (s.time) {
    const double micros = (clock_seconds() - loop_start) * kMicrosPerSecond;
    const size_t copies = s.frames.size();
    printf("copy loop: %u calls in %.1f us, %.3f us per call\n", static_cast<unsigned>(copies), micros,
           micros / static_cast<double>(copies));
  }
  calls.close(handle);
  if (calls.checkpoint) calls.checkpoint("after the close");
  printf("copies: %u, files written: %u\n", static_cast<unsigned>(s.frames.size()), written);
  return status;
}
