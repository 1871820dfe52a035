/*
 * Gives tests a scratch directory, a FIFO that can't hang them, and comparisons that say where two
 * results part. The comparisons return text that is empty on a match, so a test can expect "" and
 * show the rest as its message. A ScopedFifo shares its flags between the test's thread and a
 * guard thread under one mutex, and its destructor stops the guard before the members go.
 */
#include "test_support.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "stb_image.h"

using namespace zamo;

namespace fs = std::filesystem;

ScopedTempDir::ScopedTempDir(bool enter) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (;;) {
    char name[64];
    snprintf(name, sizeof name, "zamo-test-%016llx", static_cast<unsigned long long>(random()));
    fs::path candidate = fs::temp_directory_path() / name;
    std::error_code error;
    // create_directory gives false for a name already taken, so the loop draws another and two
    // tests never share a directory.
    if (fs::create_directory(candidate, error)) {
      path_ = candidate.generic_string();
      break;
    }
  }
  if (enter) {
    previous_dir_ = fs::current_path().generic_string();
    fs::current_path(path_);
  }
}

ScopedTempDir::~ScopedTempDir() {
  std::error_code error;
  // The process leaves the directory before it is removed, since Windows refuses to remove a
  // current directory. The error_code forms keep a file system failure from throwing out of the
  // destructor.
  if (!previous_dir_.empty()) fs::current_path(previous_dir_, error);
  fs::remove_all(path_, error);
}

std::string ScopedTempDir::File(const std::string& name) const { return path_ + "/" + name; }

std::string ScopedTempDir::Write(const std::string& name, const std::string& bytes) const {
  std::string file = File(name);
  // Binary mode keeps Windows from turning LF into CR LF. The stream closes as the function
  // returns, so the bytes are written out before the caller uses the path.
  std::ofstream out(file, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return file;
}

std::string ScopedTempDir::CopyFont() const {
  std::string file = File("subfont.ttf");
  // MinGW's copy_file refuses to overwrite, whatever the options say.
  std::error_code absent;
  fs::remove(file, absent);
  fs::copy_file(CommittedFontPath(), file, fs::copy_options::overwrite_existing);
  return file;
}

std::string DescribeByteDifference(const std::string& got, const std::string& want, uint32_t pitch) {
  // Equal sizes are settled first, because the loop reads want at got's indices.
  if (got.size() != want.size())
    return "sizes differ: " + std::to_string(got.size()) + " bytes, want " + std::to_string(want.size());
  const size_t kShown = 8;  // differing bytes named one by one
  size_t differing = 0;
  std::ostringstream first;
  for (size_t i = 0; i < got.size(); ++i) {
    if (got[i] == want[i]) continue;
    // With a pitch of 4, byte 10 is named as row 2, byte 2. The count goes on past the ones shown,
    // so the total is complete.
    if (differing < kShown)
      first << " (row " << i / pitch << ", byte " << i % pitch << ": " << int(uint8_t(got[i])) << " want "
            << int(uint8_t(want[i])) << ")";
    ++differing;
  }
  if (!differing) return "";
  return std::to_string(differing) + " bytes differ; first at" + first.str();
}

std::string DescribeByteDifference(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want, uint32_t pitch) {
  return DescribeByteDifference(std::string(got.begin(), got.end()), std::string(want.begin(), want.end()), pitch);
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  // A file that can't be opened gives an empty string, the same as an empty file.
  bytes << in.rdbuf();
  return bytes.str();
}

namespace {

// How long a reader may wait on a FIFO before the guard lets it go, and how
// often the guard tries again after that.
const std::chrono::seconds kFifoPatience(5);
const std::chrono::milliseconds kFifoRetry(100);

}  // namespace

ScopedFifo::ScopedFifo(const std::string& path) : path_(path), made_(MakeFifo(path)), done_(false), waited_on_(false) {
  // The thread starts in the body, when the mutex and the condition variable it uses are already
  // built.
  if (made_) guard_ = std::thread(&ScopedFifo::Guard, this);
}

ScopedFifo::~ScopedFifo() {
  {
    // Setting done_ under the mutex means the guard can't miss the wake-up between its check and
    // its wait. The lock is released before the join, as the guard needs it to return.
    std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
  }
  done_changed_.notify_all();
  if (guard_.joinable()) guard_.join();
}

void ScopedFifo::Guard() {
  std::unique_lock<std::mutex> lock(mutex_);
  // A test that ends within the five seconds returns here, with waited_on_ still false.
  if (done_changed_.wait_for(lock, kFifoPatience, [this] { return done_; })) return;
  while (!done_changed_.wait_for(lock, kFifoRetry, [this] { return done_; })) {
    // The loop goes on after a success, since the reader may open the FIFO again and wait once
    // more; waited_on_ stays true from the first.
    if (OpenAndCloseFifoWriter(path_)) waited_on_ = true;
  }
}

bool ScopedFifo::waited_on() {
  std::lock_guard<std::mutex> lock(mutex_);
  return waited_on_;
}

std::string WithLineEnds(const std::string& text, const char* end) {
  std::string out;
  out.reserve(text.size() * 2);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      out += end;
      // CR LF counts as one line end: "a\r\nb\rc" with "\n" becomes "a\nb\nc".
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // An empty line in the middle is kept, but a final LF adds none: "a\n\nb\n" gives "a", "" and
  // "b".
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string CommittedFontPath() { return ZAMO_FONT_FILE; }

std::string CompareWithReference(const std::string& name, const std::vector<uint8_t>& rgb, uint32_t width,
                                 uint32_t height) {
  std::string path = std::string(ZAMO_SOURCE_DIR) + "/tests/references/" + name;
  const char* update = getenv("ZAMO_UPDATE_REFERENCES");
  if (update && strcmp(update, "1") == 0) {
    fs::create_directories(fs::path(path).parent_path());
    std::string error;
    return WritePng(PlatformFileIo(), path, rgb, width, height, {}, error) ? "" : error;
  }
  int w = 0, h = 0, channels = 0;
  // The final 3 asks for three channels whatever the PNG holds, so the reference is packed like
  // rgb.
  uint8_t* reference = stbi_load(path.c_str(), &w, &h, &channels, 3);
  if (!reference) return "no reference image " + path + " (run with ZAMO_UPDATE_REFERENCES=1)";
  std::ostringstream report;
  if (static_cast<uint32_t>(w) != width || static_cast<uint32_t>(h) != height) {
    report << name << ": reference is " << w << "x" << h << ", image is " << width << "x" << height;
  } else {
    size_t differing = 0;
    std::ostringstream first;
    for (uint32_t y = 0; y < height; ++y) {
      for (uint32_t x = 0; x < width; ++x) {
        // In a picture 4 wide, pixel (2,1) starts at (1 * 4 + 2) * 3 = 18. The cast comes before
        // the product, which is then worked out in size_t.
        size_t i = (static_cast<size_t>(y) * width + x) * 3;
        if (memcmp(&rgb[i], &reference[i], 3) != 0) {
          if (differing < 8) {
            first << " (" << x << "," << y << ") is " << int(rgb[i]) << "/" << int(rgb[i + 1]) << "/" << int(rgb[i + 2])
                  << " want " << int(reference[i]) << "/" << int(reference[i + 1]) << "/" << int(reference[i + 2]);
          }
          ++differing;
        }
      }
    }
    if (differing) report << name << ": " << differing << " pixels differ; first at" << first.str();
  }
  stbi_image_free(reference);
  return report.str();
}
