// The shipping platform: the current directory from GetCurrentDirectoryA, "\"
// before the font's file name, and the DLL's entry point, whose
// process-attach notification fixes the font path once per process.
#include "platform.h"

#include <windows.h>

#include "lifecycle.h"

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

void PlatformProcessAttach() { BuildFontPath(g_overlay.font); }

// Runs under the loader lock: building the font path only copies text, it
// loads nothing and calls no other library.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) PlatformProcessAttach();
  return TRUE;
}
