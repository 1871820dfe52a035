// The heap counter: this program's own malloc, free, calloc and realloc (and
// the aligned forms), which hand every call on to the C library's allocator
// and count it. Being defined in the executable, they serve the whole
// process, FreeType and the C++ runtime included, without a preloaded library.
//
// Sizes are the usable sizes of the blocks, what the allocator really keeps
// aside for a request (less its per-block header), so the peak reads as heap
// taken. Single-threaded, like the overlay.
#include "heap_counter.h"

#include <errno.h>
#include <malloc.h>
#include <stddef.h>

extern "C" {
void* __libc_malloc(size_t bytes);
void* __libc_calloc(size_t count, size_t bytes);
void* __libc_realloc(void* block, size_t bytes);
void* __libc_memalign(size_t alignment, size_t bytes);
void __libc_free(void* block);
}

namespace {

HeapCounts g_heap;

void* Taken(void* block) {
  if (block) {
    ++g_heap.allocations;
    g_heap.live_bytes += malloc_usable_size(block);
    if (g_heap.live_bytes > g_heap.peak_bytes) g_heap.peak_bytes = g_heap.live_bytes;
  }
  return block;
}

void Given(void* block) {
  if (!block) return;
  const uint64_t bytes = malloc_usable_size(block);
  // A block taken before the program's first call (none should be) must not
  // turn the count negative.
  g_heap.live_bytes = g_heap.live_bytes > bytes ? g_heap.live_bytes - bytes : 0;
}

}  // namespace

HeapCounts CurrentHeapCounts() { return g_heap; }

void ResetHeapPeak() { g_heap.peak_bytes = g_heap.live_bytes; }

extern "C" {

void* malloc(size_t bytes) { return Taken(__libc_malloc(bytes)); }

void* calloc(size_t count, size_t bytes) { return Taken(__libc_calloc(count, bytes)); }

void free(void* block) {
  Given(block);
  __libc_free(block);
}

void* realloc(void* block, size_t bytes) {
  const uint64_t old_bytes = block ? malloc_usable_size(block) : 0;
  void* grown = __libc_realloc(block, bytes);
  if (!grown && bytes != 0) return nullptr;  // failed: the old block stays
  g_heap.live_bytes = g_heap.live_bytes > old_bytes ? g_heap.live_bytes - old_bytes : 0;
  return Taken(grown);
}

void* memalign(size_t alignment, size_t bytes) { return Taken(__libc_memalign(alignment, bytes)); }

void* aligned_alloc(size_t alignment, size_t bytes) { return Taken(__libc_memalign(alignment, bytes)); }

int posix_memalign(void** out, size_t alignment, size_t bytes) {
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* block = __libc_memalign(alignment, bytes);
  if (!block) return ENOMEM;
  *out = Taken(block);
  return 0;
}

}  // extern "C"
