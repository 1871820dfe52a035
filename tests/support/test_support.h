// Shared test helpers: hermetic working directories and reference images.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "destination_png.h"  // DestinationToRgb, WritePng

// A fresh directory of its own under the system's temporary directory,
// removed with everything in it when the object goes. With `enter` the
// process works in it until then.
class ScopedTempDir {
 public:
  explicit ScopedTempDir(bool enter = false);
  ~ScopedTempDir();
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const;  // path() + "/" + name
  // Writes `bytes` to File(name) and returns that path.
  std::string Write(const std::string& name, const std::string& bytes) const;
  // Copies the committed font to File("subfont.ttf") and returns that path.
  std::string CopyFont() const;

 private:
  std::string path_;
  std::string previous_dir_;
};

std::string ReadFileBytes(const std::string& path);

// The lines of `text`, without their line ends.
std::vector<std::string> Lines(const std::string& text);

// The committed font of the repository.
std::string CommittedFontPath();

// Compares `rgb` with the committed PNG tests/references/<name>. Returns an
// empty string when they agree, else how many pixels differ and where the
// first ones are. With ZAMO_UPDATE_REFERENCES=1 in the environment it writes
// the reference instead and returns empty.
std::string CompareWithReference(const std::string& name, const std::vector<uint8_t>& rgb,
                                 uint32_t width, uint32_t height);
