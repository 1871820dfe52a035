// The companion check, the patch pass and PatchFile, over the file
// operations of a PatchIo; the standard library's buffered files are the
// program's.
#include "patch_file.h"

#include "patch_scan.h"
#include "patcher_platform.h"

namespace zamo::patcher {

namespace {

const char kMissingCompanionFormat[] = "WARNING: %s could not be found.\n";
const char kPatchingFormat[] = "Patching \"%s\"...\n";
const char kOpenErrorFormat[] = "ERROR: Could not open file \"%s\".\n";
const char kWriteErrorFormat[] = "ERROR: Could not write file \"%s\".\n";
const char kReadErrorFormat[] = "ERROR: Could not read file \"%s\".\n";
const char kNoMemoryLine[] = "ERROR: Not enough memory. (Sad but true.)";
const char kWriteProtectionLine[] = "WARNING: Could not write file. (Write Protection?)";
const char kSuccessFormat[] = "Patch %s successfully.\n";

FILE* AsFile(void* file) { return static_cast<FILE*>(file); }

void* StdioOpenForReading(void*, const char* path) { return fopen(path, "rb"); }

// Unbuffered: the pass reads through its own chunk buffer, and each write
// goes straight to the file, so that a stream buffer would only cost a copy on
// every read and a refill after every reposition.
void* StdioOpenForUpdate(void*, const char* path) {
  FILE* file = fopen(path, "r+b");
  if (file) setvbuf(file, nullptr, _IONBF, 0);
  return file;
}

size_t StdioRead(void*, void* file, void* buffer, size_t bytes, bool* failed) {
  // The error flag also records failed writes; only this read's counts.
  clearerr(AsFile(file));
  size_t got = fread(buffer, 1, bytes, AsFile(file));
  *failed = got == 0 && ferror(AsFile(file)) != 0;
  return got;
}

bool StdioTell(void*, void* file, int64_t* position) { return PlatformTell(AsFile(file), position); }

bool StdioSeek(void*, void* file, int64_t position) { return PlatformSeek(AsFile(file), position); }

size_t StdioWrite(void*, void* file, const void* bytes, size_t count) { return fwrite(bytes, 1, count, AsFile(file)); }

bool StdioFlush(void*, void* file) { return fflush(AsFile(file)) == 0; }

bool StdioClose(void*, void* file) { return fclose(AsFile(file)) == 0; }

// Page-aligned: each read is the system's copy from the file cache into the
// chunk, and we measured that copy five times slower into a buffer 8 to 24
// bytes past a page boundary (where glibc's malloc puts a block it maps on its
// own) than into one at a boundary.
void* StdioAllocate(void*, size_t bytes) { return PlatformAllocateAligned(bytes); }

void StdioRelease(void*, void* block) { PlatformReleaseAligned(block); }

}  // namespace

const PatchIo kStdioPatchIo = {StdioOpenForReading, StdioOpenForUpdate, StdioRead,  StdioTell,
                               StdioSeek,           StdioWrite,         StdioFlush, StdioClose,
                               StdioAllocate,       StdioRelease,       nullptr};

void PutLine(FILE* out, const char* text) {
  fputs(text, out);
  fputc('\n', out);
}

void CheckCompanionFiles(const PatchIo& io, FILE* out, const char* directory) {
  for (const char* name : kCompanionFiles) {
    char path[kPathBufferBytes];
    // A path that doesn't fit is never opened cut short: it could name
    // another file.
    void* file = JoinPath(path, directory, name) ? io.open_for_reading(io.context, path) : nullptr;
    if (file) {
      io.close(io.context, file);
    } else {
      fprintf(out, kMissingCompanionFormat, path);
    }
  }
}

unsigned RunPatchPass(const PatchIo& io, FILE* out, void* file, unsigned char* chunk, size_t chunk_bytes,
                      const PatchWords& words) {
  unsigned result = kPassCompleted;
  uint32_t matched = 0;
  for (;;) {
    bool read_failed = false;
    size_t got = io.read(io.context, file, chunk, chunk_bytes, &read_failed);
    if (got == 0) return read_failed ? result | kPassReadFailed : result;
    // Where the pass goes on after each write: the end of this chunk. Asked
    // at the chunk's first match only, since every write returns there.
    int64_t resume = 0;
    bool resume_known = false;
    for (size_t end = FindMatchEnd(chunk, got, 0, words.search, &matched); end < got;
         end = FindMatchEnd(chunk, got, end + 1, words.search, &matched)) {
      if (!resume_known) resume_known = io.tell(io.context, file, &resume);
      // The match may have begun in the previous chunk; the file position,
      // not an index into the buffer, says where it lies.
      bool positioned = resume_known &&
                        io.seek(io.context, file,
                                resume - static_cast<int64_t>(got - end) - static_cast<int64_t>(kPatchWordLetters - 1));
      // Flushed at once, so that a failure is seen at this write and not
      // only when the file is closed.
      bool written = positioned &&
                     io.write(io.context, file, words.replacement, kPatchWordLetters) == kPatchWordLetters &&
                     io.flush(io.context, file);
      bool resumed = positioned && io.seek(io.context, file, resume);
      if (!written || !resumed) {
        PutLine(out, kWriteProtectionLine);
        result |= kPassWriteFailed;
      }
      // A later write would land at an unknown offset.
      if (!resumed) return result;
    }
  }
}

bool PatchFile(const PatchIo& io, FILE* out, const char* directory, const char* binary, const PatchWords& words,
               size_t chunk_bytes) {
  CheckCompanionFiles(io, out, directory);
  char path[kPathBufferBytes];
  bool fits = JoinPath(path, directory, binary);
  fprintf(out, kPatchingFormat, path);
  void* file = fits ? io.open_for_update(io.context, path) : nullptr;
  if (!file) {
    fprintf(out, kOpenErrorFormat, binary);
    return false;
  }
  unsigned char* chunk = static_cast<unsigned char*>(io.allocate(io.context, chunk_bytes));
  if (!chunk) {
    PutLine(out, kNoMemoryLine);
    io.close(io.context, file);
    return false;
  }
  unsigned result = RunPatchPass(io, out, file, chunk, chunk_bytes, words);
  io.release(io.context, chunk);
  // Closing writes what the buffer still holds: a failure there is a failed write.
  if (!io.close(io.context, file)) result |= kPassWriteFailed;
  if (result & kPassWriteFailed) fprintf(out, kWriteErrorFormat, binary);
  if (result & kPassReadFailed) fprintf(out, kReadErrorFormat, binary);
  if (result != kPassCompleted) return false;
  fprintf(out, kSuccessFormat, words.outcome);
  return true;
}

}  // namespace zamo::patcher
