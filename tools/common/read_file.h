// How the tools read a whole input file.
#pragma once

#include <string>

// Replaces `bytes` with the contents of the file `path`. False with a
// one-line reason naming the file in `error` when it cannot be opened or
// read, or when there is not memory enough to hold it (never an abort).
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error);
