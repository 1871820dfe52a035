// The platform's file operations as a FileIo.
#include "file_io.h"

#include <stdlib.h>

#include "file_platform.h"
#include "tools/common/text/reserve.h"

namespace zamo {

namespace {

FILE* OpenForReading(void*, const char* path) { return PlatformOpenForReading(path); }

bool RegularFileSize(void*, FILE* file, uint64_t& bytes) { return PlatformRegularFileSize(file, bytes); }

bool Read(void*, FILE* file, char* buffer, size_t capacity, size_t& got) {
  got = fread(buffer, 1, capacity, file);
  // Bytes that arrived before an error still count as success; the stream's error flag stays set,
  // so a later call that gets none returns false.
  return got > 0 || !ferror(file);
}

FILE* CreateNew(void*, const char* path, const char* like) { return PlatformCreateNewFile(path, like); }

bool Write(void*, FILE* file, const char* bytes, size_t count) { return fwrite(bytes, 1, count, file) == count; }

bool Flush(void*, FILE* file) { return fflush(file) == 0; }

// Reaches only what has already left the C library's buffer, so Flush has to come first.
bool Sync(void*, FILE* file) { return PlatformSyncFile(file); }

// fclose writes out what is still buffered, so a full disk may show only here; the FILE is gone
// even on false.
bool Close(void*, FILE* file) { return fclose(file) == 0; }

bool RenameOver(void*, const char* from, const char* to) { return PlatformRenameOver(from, to); }

bool Remove(void*, const char* path) { return PlatformRemove(path); }

bool Reserve(void*, std::string& text, size_t bytes) { return TryReserve(text, bytes); }

void* Allocate(void*, size_t bytes) { return malloc(bytes); }

// Filled by position: Flush, Sync and Close share one signature, so swapping them would still
// compile.
const FileIo kPlatformFileIo = {OpenForReading, RegularFileSize, Read,   CreateNew, Write,    Flush,  Sync,
                                Close,          RenameOver,      Remove, Reserve,   Allocate, nullptr};

}  // namespace

const FileIo& PlatformFileIo() { return kPlatformFileIo; }

}  // namespace zamo
