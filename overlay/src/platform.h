// What differs between the shipping platform and the host build. The platform
// files (platform_win32.cpp, platform_posix.cpp, and the entry points
// entry_win32.cpp, entry_posix.cpp) are the only ones that know.
#pragma once

#include <stdint.h>

namespace zamo::overlay {

// The separator put between the current directory and "subfont.ttf".
extern const char kPlatformPathSeparator[];

// Writes the current directory, terminated, into `buffer` of `bytes` bytes.
// Returns false, leaving the buffer empty, when it can't be had or doesn't fit.
bool PlatformCurrentDirectory(char* buffer, uint32_t bytes);

// What the library does when it is loaded into a process, defined beside the
// exports: the platform's entry point calls it once, on the DLL's
// process-attach notification or, in the host build, from a load-time
// constructor.
void OverlayProcessAttach();

}  // namespace zamo::overlay
