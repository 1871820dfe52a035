// The file operations that the tools' reading and writing go through, as a
// record that a caller hands to what reads and writes: the tests run as root,
// whom permissions do not stop, so a failing write, flush, close or rename is
// provoked by handing in a record whose operation fails.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include <string>

namespace zamo {

// Each operation gets the record's `context` back as its first argument, so
// that a test's state (a count of writes, the call that fails) is reached
// through it, never through a global. Whoever hands a FileIo to a call keeps
// the record and what `context` points to alive until that call returns, or,
// for what keeps it (an output stream, an open movie, a font face), until
// that is finished or closed; a file is only ever handed back to the record
// that opened it.
struct FileIo {
  // Opens for reading in binary, without waiting on a pipe or a device.
  FILE* (*open_for_reading)(void* context, const char* path);
  // The size of an open regular file; false for anything else.
  bool (*regular_file_size)(void* context, FILE* file, uint64_t& bytes);
  // Reads up to `capacity` bytes; false on a read error. `got` is 0 at the end.
  bool (*read)(void* context, FILE* file, char* buffer, size_t capacity, size_t& got);
  // Makes a new file; null when the name is taken or it cannot be made.
  // `like` is the file it will replace (null: none).
  FILE* (*create_new)(void* context, const char* path, const char* like);
  bool (*write)(void* context, FILE* file, const char* bytes, size_t count);
  bool (*flush)(void* context, FILE* file);  // the C library's buffer to the system
  bool (*sync)(void* context, FILE* file);   // the system's buffers to the disk
  bool (*close)(void* context, FILE* file);
  bool (*rename_over)(void* context, const char* from, const char* to);
  bool (*remove)(void* context, const char* path);
  // Makes room for `bytes` characters; false when the memory is not there.
  bool (*reserve)(void* context, std::string& text, size_t bytes);
  // A block for what a reader makes of a file (the overlay's cue table),
  // which free() releases; null when the memory is not there.
  void* (*allocate)(void* context, size_t bytes);
  void* context;
};

// The platform's operations: what the programs use, and what a test wraps.
// Its context is null, and its operations take any context.
const FileIo& PlatformFileIo();

}  // namespace zamo
