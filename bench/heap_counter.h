// Heap use, counted by the malloc wrapper of a benchmark program
// (heap_counter.cpp, linked into the programs that measure memory).
#pragma once

#include <stdint.h>

struct HeapCounts {
  uint64_t allocations;  // malloc, calloc, realloc and aligned calls
  uint64_t live_bytes;   // usable bytes of the blocks not yet freed
  uint64_t peak_bytes;   // most live bytes since the last ResetHeapPeak
};
HeapCounts CurrentHeapCounts();
// Starts a new peak at the bytes live now.
void ResetHeapPeak();
