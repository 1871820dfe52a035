// Fuzz harness of the patcher's scan and patch pass: arbitrary content,
// arbitrary chunk sizes, against a plain reference scan written here.
//
// 1. The scan over the content cut into chunks of arbitrary sizes, the
//    matched count carried from chunk to chunk, must find exactly the
//    reference's match ends.
// 2. The patch pass over the content as a memory file, read through a chunk
//    of arbitrary size (and reads that may come back short, and one write
//    that may fail after some of its bytes), must leave exactly the
//    reference's result: the replacement over every match, nothing else
//    changed, nothing written past the end.
//
// Input: options, two bytes of the pass's chunk size - 1, the most bytes a
// read gives (0: as many as asked), the write that fails (0: none) and how
// many of its bytes it writes, four bytes of scan chunk sizes - 1, then the
// content.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "fuzz_input.h"
#include "patcher/patch_file.h"
#include "patcher/patch_scan.h"

using namespace zamo::patcher;

namespace {

enum : uint8_t { kRevert = 1 << 0 };
const size_t kScanChunkSizes = 4;

unsigned char Upper(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

// The plain forward comparison: every byte compared, letters folded to upper
// case, with the letter after those matched so far; a byte that breaks a
// partial match starts nothing.
std::vector<size_t> ReferenceMatchEnds(const std::string& content, const char* word) {
  std::vector<size_t> ends;
  size_t matched = 0;
  for (size_t i = 0; i < content.size(); ++i) {
    if (Upper(static_cast<unsigned char>(content[i])) != Upper(static_cast<unsigned char>(word[matched]))) {
      matched = 0;
    } else if (++matched == kPatchWordLetters) {
      ends.push_back(i);
      matched = 0;
    }
  }
  return ends;
}

std::vector<size_t> ScanInChunks(const std::string& content, const char* word, const size_t sizes[kScanChunkSizes]) {
  std::vector<size_t> ends;
  uint32_t matched = 0;
  size_t start = 0;
  for (size_t n = 0; start < content.size(); ++n) {
    size_t bytes = sizes[n % kScanChunkSizes];
    if (bytes > content.size() - start) bytes = content.size() - start;
    // A chunk of its own, so that a read past its end is caught.
    std::vector<unsigned char> chunk(content.begin() + std::ptrdiff_t(start),
                                     content.begin() + std::ptrdiff_t(start + bytes));
    for (size_t end = FindMatchEnd(chunk.data(), bytes, 0, word, &matched); end < bytes;
         end = FindMatchEnd(chunk.data(), bytes, end + 1, word, &matched)) {
      FUZZ_CHECK(matched == 0);
      ends.push_back(start + end);
    }
    FUZZ_CHECK(matched < kPatchWordLetters);
    start += bytes;
  }
  return ends;
}

// The memory file of the patch pass.
struct MemoryFile {
  std::string bytes;
  size_t position;
  size_t read_limit;  // 0: none
  int writes;
  int write_that_fails;  // 0: none
  size_t failing_write_bytes;
};

// The memory file carries its own state: the operations' context is unused.
size_t MemoryRead(void*, void* file, void* buffer, size_t bytes, bool* failed) {
  MemoryFile* f = static_cast<MemoryFile*>(file);
  *failed = false;
  if (f->read_limit != 0 && bytes > f->read_limit) bytes = f->read_limit;
  if (f->position >= f->bytes.size()) return 0;
  if (bytes > f->bytes.size() - f->position) bytes = f->bytes.size() - f->position;
  memcpy(buffer, f->bytes.data() + f->position, bytes);
  f->position += bytes;
  return bytes;
}

bool MemoryTell(void*, void* file, int64_t* position) {
  *position = int64_t(static_cast<MemoryFile*>(file)->position);
  return true;
}

bool MemorySeek(void*, void* file, int64_t position) {
  MemoryFile* f = static_cast<MemoryFile*>(file);
  if (position < 0 || size_t(position) > f->bytes.size()) return false;
  f->position = size_t(position);
  return true;
}

size_t MemoryWrite(void*, void* file, const void* bytes, size_t count) {
  MemoryFile* f = static_cast<MemoryFile*>(file);
  if (++f->writes == f->write_that_fails && count > f->failing_write_bytes) count = f->failing_write_bytes;
  // The pass writes only over bytes it read: never past the end.
  FUZZ_CHECK(f->position + count <= f->bytes.size());
  memcpy(&f->bytes[f->position], bytes, count);
  f->position += count;
  return count;
}

bool MemoryFlush(void*, void*) { return true; }
bool MemoryClose(void*, void*) { return true; }
void* Unused(void*, const char*) { return nullptr; }
void* Allocate(void*, size_t bytes) { return malloc(bytes); }
void Release(void*, void* block) { free(block); }

const PatchIo kMemoryIo = {Unused,      Unused,      MemoryRead, MemoryTell, MemorySeek, MemoryWrite,
                           MemoryFlush, MemoryClose, Allocate,   Release,    nullptr};

FILE* Discard() {
  static FILE* out = fopen("/dev/null", "w");
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in{data, size};
  const uint8_t options = in.Byte();
  const PatchWords& words = (options & kRevert) ? kRevertWords : kApplyWords;
  const size_t pass_chunk_bytes = size_t(in.Half()) + 1;
  const size_t read_limit = in.Byte();
  const int write_that_fails = in.Byte();
  const size_t failing_write_bytes = in.Byte() % kPatchWordLetters;
  size_t scan_sizes[kScanChunkSizes];
  for (size_t& s : scan_sizes) s = size_t(in.Byte()) + 1;
  const std::string content = in.Rest();

  const std::vector<size_t> expected = ReferenceMatchEnds(content, words.search);
  FUZZ_CHECK(ScanInChunks(content, words.search, scan_sizes) == expected);

  MemoryFile file{content, 0, read_limit, 0, write_that_fails, failing_write_bytes};
  unsigned char* chunk = static_cast<unsigned char*>(malloc(pass_chunk_bytes));
  const unsigned result = RunPatchPass(kMemoryIo, Discard(), &file, chunk, pass_chunk_bytes, words);
  free(chunk);

  const bool write_failed = write_that_fails != 0 && size_t(write_that_fails) <= expected.size();
  FUZZ_CHECK(result == (write_failed ? unsigned(kPassWriteFailed) : unsigned(kPassCompleted)));
  FUZZ_CHECK(file.bytes.size() == content.size());
  std::string patched = content;
  for (size_t n = 0; n < expected.size(); ++n) {
    const size_t first = expected[n] + 1 - kPatchWordLetters;
    const size_t letters = int(n + 1) == write_that_fails ? failing_write_bytes : kPatchWordLetters;
    memcpy(&patched[first], words.replacement, letters);
  }
  FUZZ_CHECK(file.bytes == patched);
  return 0;
}
