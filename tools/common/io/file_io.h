// The file operations that the tools' reading and writing go through, as a
// table that a test can replace: the tests run as root, whom permissions do
// not stop, so a failing write, flush, close or rename is provoked here.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include <string>

namespace zamo {

struct FileIo {
  // Opens for reading in binary, without waiting on a pipe or a device.
  FILE* (*open_for_reading)(const char* path);
  // The size of an open regular file; false for anything else.
  bool (*regular_file_size)(FILE* file, uint64_t& bytes);
  // Reads up to `capacity` bytes; false on a read error. `got` is 0 at the end.
  bool (*read)(FILE* file, char* buffer, size_t capacity, size_t& got);
  // Makes a new file; null when the name is taken or it cannot be made.
  // `like` is the file it will replace (null: none).
  FILE* (*create_new)(const char* path, const char* like);
  bool (*write)(FILE* file, const char* bytes, size_t count);
  bool (*flush)(FILE* file);  // the C library's buffer to the system
  bool (*sync)(FILE* file);   // the system's buffers to the disk
  bool (*close)(FILE* file);
  bool (*rename_over)(const char* from, const char* to);
  bool (*remove)(const char* path);
  // Makes room for `bytes` characters; false when the memory is not there.
  bool (*reserve)(std::string& text, size_t bytes);
};

// The operations in use: the platform's, unless a test set others.
const FileIo& CurrentFileIo();

// The platform's operations, for a test to wrap.
const FileIo& PlatformFileIo();

// Makes `io` (kept by pointer, so it must outlive its use) the operations in
// use; null goes back to the platform's.
void SetFileIoForTesting(const FileIo* io);

}  // namespace zamo
