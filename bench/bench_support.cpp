/*
 * Scratch files live under one randomly named directory, whose path every file name is joined to
 * and whose removal ends their life.
 */
#include "bench_support.h"

#include <stdio.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

ScopedTempDir::ScopedTempDir() {
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (;;) {
    char name[64];
    snprintf(name, sizeof name, "zamo-bench-%016llx", static_cast<unsigned long long>(random()));
    const fs::path candidate = fs::temp_directory_path() / name;
    std::error_code error;
    // True only when this call made the directory, so a name already taken leads to another draw.
    if (fs::create_directory(candidate, error)) {
      path_ = candidate.generic_string();
      return;
    }
  }
}

ScopedTempDir::~ScopedTempDir() {
  std::error_code error;
  // The error_code overload reports a failed removal without throwing out of the destructor.
  fs::remove_all(path_, error);
}

std::string ScopedTempDir::File(const std::string& name) const { return path_ + "/" + name; }

std::string ScopedTempDir::Write(const std::string& name, const std::string& bytes) const {
  std::string file = File(name);
  std::ofstream out(file, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Leaving the scope closes the stream, so buffered bytes are flushed before the caller opens the
  // path.
  return file;
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string CommittedFontPath() { return ZAMO_FONT_FILE; }
