// What differs between the shipping platform and the host build for the
// patcher: 64-bit file positions and page-aligned memory.
// patcher_platform.cpp is the only file that knows.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

namespace zamo::patcher {

// The position of `file` in bytes from its start. Returns false on failure.
bool PlatformTell(FILE* file, int64_t* position);

// Moves `file` to `position` bytes from its start. Returns false on failure.
bool PlatformSeek(FILE* file, int64_t position);

// Memory pages, as the file cache holds them.
constexpr size_t kPageBytes = 4096;

// `bytes` of memory that start at a page boundary, or null; released with
// PlatformReleaseAligned.
void* PlatformAllocateAligned(size_t bytes);
void PlatformReleaseAligned(void* block);

}  // namespace zamo::patcher
