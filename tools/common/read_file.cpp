// Reading a whole file, with its memory asked for through the replaceable
// file operations, so a test can refuse it.
#include "read_file.h"

#include <errno.h>
#include <string.h>

#include "file_io.h"

namespace {

const size_t kReadPieceBytes = 65536;

// The file's size when it can be told, so that the text is allocated once;
// 0 for a pipe and the like.
size_t SizeHint(FILE* file) {
  if (fseek(file, 0, SEEK_END) != 0) return 0;
  const long size = ftell(file);
  if (fseek(file, 0, SEEK_SET) != 0) return 0;
  return size > 0 ? static_cast<size_t>(size) : 0;
}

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
  const char* problem = "cannot be read";
  // One byte more than the size, so the end of the file is found without
  // growing the text.
  size_t capacity = SizeHint(file) + 1;
  if (!io.reserve(bytes, capacity)) {
    ok = false;
    problem = "is too large for the memory available";
  }
  char piece[kReadPieceBytes];
  while (ok) {
    size_t got = 0;
    if (!io.read(file, piece, sizeof piece, got)) {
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
