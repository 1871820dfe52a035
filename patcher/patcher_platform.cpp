// 64-bit file positions on both builds: the standard ftell/fseek take a long,
// which is 32 bits on Windows and would seek to the wrong offset past 2 GiB.
// Page-aligned memory through posix_memalign, or on Windows, whose C library
// has neither that nor aligned_alloc, _aligned_malloc.
#include "patcher_platform.h"

#ifdef _WIN32

#include <malloc.h>

namespace zamo::patcher {

void* PlatformAllocateAligned(size_t bytes) { return _aligned_malloc(bytes, kPageBytes); }

void PlatformReleaseAligned(void* block) { _aligned_free(block); }

bool PlatformTell(FILE* file, int64_t* position) {
  long long at = _ftelli64(file);
  if (at < 0) return false;
  *position = at;
  return true;
}

bool PlatformSeek(FILE* file, int64_t position) { return _fseeki64(file, position, SEEK_SET) == 0; }

}  // namespace zamo::patcher

#else

#include <stdlib.h>
#include <sys/types.h>

namespace zamo::patcher {

void* PlatformAllocateAligned(size_t bytes) {
  void* block = nullptr;
  return posix_memalign(&block, kPageBytes, bytes) == 0 ? block : nullptr;
}

void PlatformReleaseAligned(void* block) { free(block); }

static_assert(sizeof(off_t) >= sizeof(int64_t), "build with _FILE_OFFSET_BITS=64");

bool PlatformTell(FILE* file, int64_t* position) {
  off_t at = ftello(file);
  if (at < 0) return false;
  *position = at;
  return true;
}

bool PlatformSeek(FILE* file, int64_t position) { return fseeko(file, static_cast<off_t>(position), SEEK_SET) == 0; }

}  // namespace zamo::patcher

#endif
