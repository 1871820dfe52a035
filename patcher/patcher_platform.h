// What differs between the shipping platform and the host build for the
// patcher: 64-bit file positions. patcher_platform.cpp is the only file that
// knows.
#pragma once

#include <stdint.h>
#include <stdio.h>

// The position of `file` in bytes from its start. Returns false on failure.
bool PlatformTell(FILE* file, int64_t* position);

// Moves `file` to `position` bytes from its start. Returns false on failure.
bool PlatformSeek(FILE* file, int64_t position);
