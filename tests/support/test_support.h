// Shared test helpers: hermetic working directories and reference images.
#pragma once

#include <stdint.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/common/png/destination_png.h"  // DestinationToRgb, WritePng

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

// A FIFO at `path` for as long as the object lives, to show that a reader
// does not wait on one. A reader that does is let go after a few seconds:
// a guard opens the FIFO's writing end and closes it again, so the reader
// sees an end of file, and waited_on() tells the test, which fails instead
// of hanging. made() is false where the platform has no FIFOs; the test
// then skips its case.
class ScopedFifo {
 public:
  explicit ScopedFifo(const std::string& path);
  ~ScopedFifo();
  ScopedFifo(const ScopedFifo&) = delete;
  ScopedFifo& operator=(const ScopedFifo&) = delete;

  bool made() const { return made_; }
  const std::string& path() const { return path_; }
  // Whether a reader was found waiting in its open and let go.
  bool waited_on();

 private:
  void Guard();

  std::string path_;
  bool made_;
  bool done_;
  bool waited_on_;
  std::mutex mutex_;
  std::condition_variable done_changed_;
  std::thread guard_;
};

// The platform's part of ScopedFifo (test_support_posix.cpp,
// test_support_win32.cpp): makes the FIFO, false where there are none; and
// opens its writing end without waiting and closes it, which lets a reader
// waiting in its open go on: false when there was none.
bool MakeFifo(const std::string& path);
bool OpenAndCloseFifoWriter(const std::string& path);

// A character device that gives bytes for ever ("/dev/zero"), or empty where
// the platform has none.
std::string EndlessDevice();

// The lines of `text`, without their line ends.
std::vector<std::string> Lines(const std::string& text);

// `text` with every line end (LF, CR LF, CR) written as `end`.
std::string WithLineEnds(const std::string& text, const char* end);

// Empty when the two byte strings agree, else how many bytes differ and
// where the first ones are, as rows of `pitch` bytes.
std::string DescribeByteDifference(const std::string& got, const std::string& want, uint32_t pitch);
std::string DescribeByteDifference(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want, uint32_t pitch);

// The committed font of the repository.
std::string CommittedFontPath();

// Compares `rgb` with the committed PNG tests/references/<name>. Returns an
// empty string when they agree, else how many pixels differ and where the
// first ones are. With ZAMO_UPDATE_REFERENCES=1 in the environment it writes
// the reference instead and returns empty.
std::string CompareWithReference(const std::string& name, const std::vector<uint8_t>& rgb, uint32_t width,
                                 uint32_t height);
