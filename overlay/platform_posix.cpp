// The host build's platform: the current directory from getcwd, "/" before
// the font's file name, and a load-time constructor in place of the DLL's
// process-attach notification.
#include "platform.h"

#include <unistd.h>

#include "lifecycle.h"

const char kPlatformPathSeparator[] = "/";

bool PlatformCurrentDirectory(char* buffer, uint32_t bytes) {
  if (bytes == 0) return false;
  if (!getcwd(buffer, bytes)) {
    buffer[0] = '\0';
    return false;
  }
  return true;
}

void PlatformProcessAttach() { BuildFontPath(g_overlay.font); }

namespace {
__attribute__((constructor)) void RunProcessAttachAtLoad() { PlatformProcessAttach(); }
}  // namespace
