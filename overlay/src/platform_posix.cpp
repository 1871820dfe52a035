// The host build's platform: the current directory from getcwd and "/"
// before the font's file name.
#include <unistd.h>

#include "platform.h"

namespace zamo::overlay {

const char kPlatformPathSeparator[] = "/";

bool PlatformCurrentDirectory(char* buffer, uint32_t bytes) {
  if (bytes == 0) return false;
  if (!getcwd(buffer, bytes)) {
    buffer[0] = '\0';
    return false;
  }
  return true;
}

}  // namespace zamo::overlay
