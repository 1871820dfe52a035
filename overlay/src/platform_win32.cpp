// The shipping platform: the current directory from GetCurrentDirectoryA and
// "\" before the font's file name.
#include <windows.h>

#include "platform.h"

namespace zamo::overlay {

const char kPlatformPathSeparator[] = "\\";

bool PlatformCurrentDirectory(char* buffer, uint32_t bytes) {
  if (bytes == 0) return false;
  // The result is the length written, or the size needed when the buffer is
  // too small (then nothing usable was written), or 0 on failure.
  DWORD length = GetCurrentDirectoryA(bytes, buffer);
  if (length == 0 || length >= bytes) {
    buffer[0] = '\0';
    return false;
  }
  return true;
}

}  // namespace zamo::overlay
