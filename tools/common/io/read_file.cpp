// Opening and reading an input file, with its memory asked for through the
// file operations handed in, so a test can refuse it.
#include "read_file.h"

#include <errno.h>
#include <string.h>

#include <algorithm>

#include "file_io.h"
#include "file_platform.h"
#include "tools/common/text/string_format.h"

namespace zamo {

namespace {

const size_t kReadPieceBytes = 65536;
const unsigned kBytesPerGibibyteShift = 30;

const char kNotRegular[] = " cannot be read: it is not a regular file";
const char kNoMatch[] = " matches no file";

std::string TooLarge() {
  return StringFormat(" cannot be read: it holds more than %u GiB, the most an input may hold",
                      unsigned(kMaxInputBytes >> kBytesPerGibibyteShift));
}

}  // namespace

namespace {

enum SizeCap { kCapped, kUncapped };

FILE* OpenRegularFile(const FileIo& io, const std::string& path, SizeCap cap, uint64_t& bytes, std::string& error) {
  // Said as the user sees it: no file for the pattern, not a bad name.
  if (PlatformIsUnmatchedPattern(path.c_str())) {
    error = path + kNoMatch;
    return nullptr;
  }
  FileIdentity ignored;
  if (InspectPath(path.c_str(), ignored) == kPathOther) {
    error = path + kNotRegular;
    return nullptr;
  }
  errno = 0;
  FILE* file = io.open_for_reading(io.context, path.c_str());
  if (!file) {
    error = path + " cannot be read" + (errno ? std::string(": ") + strerror(errno) : std::string());
    return nullptr;
  }
  bytes = 0;
  if (!io.regular_file_size(io.context, file, bytes)) {
    io.close(io.context, file);
    error = path + kNotRegular;
    return nullptr;
  }
  if (cap == kCapped && bytes > kMaxInputBytes) {
    io.close(io.context, file);
    error = path + TooLarge();
    return nullptr;
  }
  return file;
}

}  // namespace

FILE* OpenInputFile(const FileIo& io, const std::string& path, uint64_t& bytes, std::string& error) {
  return OpenRegularFile(io, path, kCapped, bytes, error);
}

FILE* OpenStreamedInputFile(const FileIo& io, const std::string& path, uint64_t& bytes, std::string& error) {
  return OpenRegularFile(io, path, kUncapped, bytes, error);
}

bool ReadWholeFile(const FileIo& io, const std::string& path, std::string& bytes, std::string& error) {
  bytes.clear();
  uint64_t size = 0;
  FILE* file = OpenInputFile(io, path, size, error);
  if (!file) return false;
  bool ok = true;
  std::string problem = " cannot be read";
  // The file's size, so that the text is allocated once, and one byte more,
  // so that its end is found without growing the text.
  size_t capacity = static_cast<size_t>(size) + 1;
  if (!io.reserve(io.context, bytes, capacity)) {
    ok = false;
    problem = " is too large for the memory available";
  }
  char piece[kReadPieceBytes];
  while (ok) {
    size_t got = 0;
    errno = 0;
    if (!io.read(io.context, file, piece, sizeof piece, got)) {
      if (errno) problem += std::string(": ") + strerror(errno);
      ok = false;
      break;
    }
    if (got == 0) break;
    // A file that grows while it is read is held to the same limit.
    if (bytes.size() + got > kMaxInputBytes) {
      ok = false;
      problem = TooLarge();
      break;
    }
    if (bytes.size() + got > capacity) {
      capacity = static_cast<size_t>(std::min<uint64_t>(2 * (bytes.size() + got), kMaxInputBytes));
      if (!io.reserve(io.context, bytes, capacity)) {
        ok = false;
        problem = " is too large for the memory available";
        break;
      }
    }
    bytes.append(piece, got);
  }
  io.close(io.context, file);
  if (!ok) {
    bytes.clear();
    bytes.shrink_to_fit();
    error = path + problem;
  }
  return ok;
}

}  // namespace zamo
