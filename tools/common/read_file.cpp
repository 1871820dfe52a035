// Reading a whole file, with its memory asked for through the replaceable
// file operations, so a test can refuse it.
#include "read_file.h"

#include <errno.h>
#include <stdint.h>
#include <string.h>

#include "file_io.h"
#include "file_platform.h"

namespace {

const size_t kReadPieceBytes = 65536;

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error) {
  const FileIo& io = CurrentFileIo();
  bytes.clear();
  errno = 0;
  FILE* file = io.open_for_reading(path.c_str());
  if (!file) {
    error = path + " cannot be read" + (errno ? std::string(": ") + strerror(errno) : std::string());
    return false;
  }
  bool ok = true;
  std::string problem = "cannot be read";
  // A regular file's size, so that the text is allocated once, and one byte
  // more, so that its end is found without growing the text; a pipe's text
  // grows as it comes.
  const uint64_t size = PlatformRegularFileSize(file);
  size_t capacity = size < SIZE_MAX ? static_cast<size_t>(size) + 1 : SIZE_MAX;
  if (size >= SIZE_MAX || !io.reserve(bytes, capacity)) {
    ok = false;
    problem = "is too large for the memory available";
  }
  char piece[kReadPieceBytes];
  while (ok) {
    size_t got = 0;
    errno = 0;
    if (!io.read(file, piece, sizeof piece, got)) {
      if (errno) problem += std::string(": ") + strerror(errno);
      ok = false;
      break;
    }
    if (got == 0) break;
    if (bytes.size() + got > capacity) {
      capacity = 2 * (bytes.size() + got);
      if (!io.reserve(bytes, capacity)) {
        ok = false;
        problem = "is too large for the memory available";
        break;
      }
    }
    bytes.append(piece, got);
  }
  io.close(file);
  if (!ok) {
    bytes.clear();
    bytes.shrink_to_fit();
    error = path + " " + problem;
  }
  return ok;
}
