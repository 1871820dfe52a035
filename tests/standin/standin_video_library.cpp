// The stand-in video library. A movie opens when its file exists; its handle
// is a record of eight words whose fifth is the current frame. Copy paints its
// rectangle at (x, y); every function records its call.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "standin.h"

namespace {

enum { kHandleWords = 8 };
enum { kMaxRecordedCalls = 1 << 16 };
enum { kDefaultMovieWidth = 320, kDefaultMovieHeight = 200 };  // pixels

struct StandinMovie {
  uint32_t words[kHandleWords];
};

StandinCall g_calls[kMaxRecordedCalls];
size_t g_call_count;
uint32_t g_movie_width = kDefaultMovieWidth;
uint32_t g_movie_height = kDefaultMovieHeight;

VideoWord Record(const char* name, uint32_t words, const VideoWord* args, VideoWord result) {
  if (g_call_count < kMaxRecordedCalls) {
    StandinCall& call = g_calls[g_call_count++];
    call.name = name;
    call.words = words;
    memset(call.args, 0, sizeof call.args);
    if (words) memcpy(call.args, args, words * sizeof(VideoWord));
    call.result = result;
  }
  return result;
}

}  // namespace

extern "C" {

void StandinReset(void) {
  g_call_count = 0;
  g_movie_width = kDefaultMovieWidth;
  g_movie_height = kDefaultMovieHeight;
}

size_t StandinCallCount(void) { return g_call_count; }

const StandinCall* StandinCallAt(size_t i) { return i < g_call_count ? &g_calls[i] : nullptr; }

void StandinSetFrame(MovieHandle handle, uint32_t frame) {
  static_cast<StandinMovie*>(handle)->words[kMovieFrameWordIndex] = frame;
}

void StandinSetMovieSize(uint32_t width, uint32_t height) {
  g_movie_width = width;
  g_movie_height = height;
}

uint8_t StandinPatternByte(uint32_t frame, uint32_t row, uint32_t byte_column) {
  return static_cast<uint8_t>(frame * 37u + row * 11u + byte_column * 3u + 1u);
}

VideoWord StandinExpectedResult(const char* name, uint32_t words, const VideoWord* args) {
  // FNV-1a of the name, then every word mixed in with its position.
  uint32_t h = 2166136261u;
  for (const char* c = name; *c; ++c) h = (h ^ static_cast<uint8_t>(*c)) * 16777619u;
  for (uint32_t i = 0; i < words; ++i) h = (h ^ static_cast<uint32_t>(args[i] * (i + 1))) * 16777619u;
  return h;
}

VideoWord VIDEO_CALL BinkOpen(VideoWord path, VideoWord flags) {
  const VideoWord args[] = {path, flags};
  StandinMovie* movie = nullptr;
  const char* file = reinterpret_cast<const char*>(path);
  if (file) {
    if (FILE* f = fopen(file, "rb")) {
      fclose(f);
      movie = static_cast<StandinMovie*>(calloc(1, sizeof(StandinMovie)));
      if (movie) movie->words[kMovieFrameWordIndex] = 1;
    }
  }
  return Record("Open", 2, args, reinterpret_cast<VideoWord>(movie));
}

VideoWord VIDEO_CALL BinkClose(VideoWord handle) {
  free(reinterpret_cast<StandinMovie*>(handle));
  return Record("Close", 1, &handle, StandinExpectedResult("Close", 1, &handle));
}

VideoWord VIDEO_CALL BinkCopyToBuffer(VideoWord handle, VideoWord destination, VideoWord pitch, VideoWord height,
                                      VideoWord x, VideoWord y, VideoWord flags) {
  const VideoWord args[] = {handle, destination, pitch, height, x, y, flags};
  StandinMovie* movie = reinterpret_cast<StandinMovie*>(handle);
  uint8_t* dest = reinterpret_cast<uint8_t*>(destination);
  if (movie && dest) {
    uint32_t bytes_per_pixel = static_cast<uint32_t>(flags & kStandinBytesPerPixelMask);
    if (bytes_per_pixel == 0) bytes_per_pixel = 4;
    uint32_t frame = movie->words[kMovieFrameWordIndex];
    // The rectangle, clipped to the destination: the stand-in never writes outside it.
    for (uint64_t row = 0; row < g_movie_height && y + row < height; ++row) {
      for (uint64_t column = 0; column < uint64_t(g_movie_width) * bytes_per_pixel; ++column) {
        uint64_t byte_column = uint64_t(x) * bytes_per_pixel + column;
        if (byte_column >= pitch) break;
        dest[(y + row) * pitch + byte_column] =
            StandinPatternByte(frame, static_cast<uint32_t>(row), static_cast<uint32_t>(column));
      }
    }
  }
  return Record("CopyToBuffer", 7, args, StandinExpectedResult("CopyToBuffer", 7, args));
}

// The forwarded functions only record their call and return a value made
// from their name and words.
#define STANDIN_PLAIN(name, words) \
  VideoWord VIDEO_CALL Bink##name(VIDEO_PARAMS_##words) { \
    const VideoWord args[kStandinMaxArgs + 1] = {VIDEO_ARGS_##words}; \
    return Record(#name, words, args, StandinExpectedResult(#name, words, args)); \
  }
VIDEO_LIBRARY_FORWARDED(STANDIN_PLAIN)
#undef STANDIN_PLAIN

}  // extern "C"
