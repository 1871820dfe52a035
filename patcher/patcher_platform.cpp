// 64-bit file positions on both builds: the standard ftell/fseek take a long,
// which is 32 bits on Windows and would seek to the wrong offset past 2 GiB.
#include "patcher_platform.h"

#ifdef _WIN32

bool PlatformTell(FILE* file, int64_t* position) {
  long long at = _ftelli64(file);
  if (at < 0) return false;
  *position = at;
  return true;
}

bool PlatformSeek(FILE* file, int64_t position) { return _fseeki64(file, position, SEEK_SET) == 0; }

#else

#include <sys/types.h>

static_assert(sizeof(off_t) >= sizeof(int64_t), "build with _FILE_OFFSET_BITS=64");

bool PlatformTell(FILE* file, int64_t* position) {
  off_t at = ftello(file);
  if (at < 0) return false;
  *position = at;
  return true;
}

bool PlatformSeek(FILE* file, int64_t position) {
  return fseeko(file, static_cast<off_t>(position), SEEK_SET) == 0;
}

#endif
