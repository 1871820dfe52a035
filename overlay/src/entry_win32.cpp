// The DLL's entry point: its process-attach notification runs what loading
// the library does, once per process.
#include <windows.h>

#include "platform.h"

// Runs under the loader lock: the attach only copies text, it loads nothing
// and calls no other library.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) zamo::overlay::OverlayProcessAttach();
  return TRUE;
}
