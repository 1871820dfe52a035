// How the tools read an input file: only a regular file, and only up to a
// size that no input of theirs comes near.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include <string>

#include "file_io.h"

namespace zamo {

// The most bytes a tool reads of one input. No subtitle file, font or
// program the tools take comes near it; a file above it is refused rather
// than read, so that a mistaken name (a disk image, a movie) ends at once.
const uint64_t kMaxInputBytes = uint64_t(1) << 30;

// Opens `path` for reading in binary when it names a regular file of at
// most kMaxInputBytes, with its size in `bytes`. Never waits: a pipe or a
// device is refused before it is opened, and the open file is looked at
// again, in case one took the file's place in between. A pattern that
// matched no file (PlatformIsUnmatchedPattern) is said to. Null with a one-line
// reason naming the file in `error` otherwise. The file is opened, sized and
// (by the caller) read and closed through `io`.
FILE* OpenInputFile(const FileIo& io, const std::string& path, uint64_t& bytes, std::string& error);

// The same for a reader that streams the file rather than holding it (a
// movie, which may be far larger): every check of OpenInputFile but the
// kMaxInputBytes cap.
FILE* OpenStreamedInputFile(const FileIo& io, const std::string& path, uint64_t& bytes, std::string& error);

// Replaces `bytes` with the contents of the file `path`, opened as
// OpenInputFile does. False with a one-line reason naming the file in
// `error` when it cannot be opened or read, when it is not a regular file,
// when it holds more than kMaxInputBytes (also by growing while it is read),
// or when there is not memory enough to hold it (never an abort). Every
// operation, the memory's too, goes through `io`.
bool ReadWholeFile(const FileIo& io, const std::string& path, std::string& bytes, std::string& error);

}  // namespace zamo
