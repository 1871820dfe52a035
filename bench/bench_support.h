// What the benchmarks need around the code they time: a scratch directory
// for the files they make, the committed font, and a file read back whole.
// Their own, so that the benchmarks build on the code they measure and not
// on the tests' helpers.
#pragma once

#include <string>

// A fresh directory of its own under the system's temporary directory,
// removed with everything in it when the object goes.
class ScopedTempDir {
 public:
  ScopedTempDir();
  ~ScopedTempDir();
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const;  // path() + "/" + name
  // Writes `bytes` to File(name) and returns that path.
  std::string Write(const std::string& name, const std::string& bytes) const;

 private:
  std::string path_;
};

// The bytes of the file `path`; empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);

// The committed font of the repository.
std::string CommittedFontPath();
