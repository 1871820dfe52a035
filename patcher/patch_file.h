// The patcher's work on files: the companion check, the patch pass over the
// target, and PatchFile, which runs both, with their messages.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "install.h"
#include "patch_scan.h"

namespace zamo::patcher {

// The file and memory operations the patcher uses, so that a test can make
// any of them fail. A file is whatever the opens return; null means failure.
// Each operation gets `context` back as its first argument, so that a
// caller's state (a test's files in memory, the faults it provokes) is
// reached through it, never through a global. The caller keeps the record
// and what `context` points to alive until the call it passed them to
// returns, and a file is only ever handed back to the record that opened it.
struct PatchIo {
  void* (*open_for_reading)(void* context, const char* path);  // binary
  // Binary, reading and writing, never created or truncated.
  void* (*open_for_update)(void* context, const char* path);
  // Returns the number of bytes read; when that is 0, `*failed` tells a read
  // error from the end of the file.
  size_t (*read)(void* context, void* file, void* buffer, size_t bytes, bool* failed);
  bool (*tell)(void* context, void* file, int64_t* position);  // bytes from the start; false on failure
  bool (*seek)(void* context, void* file, int64_t position);   // to bytes from the start; false on failure
  size_t (*write)(void* context, void* file, const void* bytes, size_t count);  // returns the bytes written
  bool (*flush)(void* context, void* file);
  bool (*close)(void* context, void* file);
  void* (*allocate)(void* context, size_t bytes);
  void (*release)(void* context, void* block);
  void* context;
};

// The C library's files with 64-bit positions, and page-aligned memory: the
// program's own. Its context is null, and its operations take any context.
extern const PatchIo kStdioPatchIo;

// The one buffer through which the target is read.
constexpr size_t kChunkBytes = 65536;

// Writes a message of the kind written as a line: `text`, then one line break.
void PutLine(FILE* out, const char* text);

// Warns, in order, about each companion file that can't be opened for reading
// in `directory`. Never stops the run.
void CheckCompanionFiles(const PatchIo& io, FILE* out, const char* directory);

// What went wrong in a patch pass; kPassCompleted when nothing did.
enum PatchPassResult : unsigned {
  kPassCompleted = 0,
  kPassReadFailed = 1u << 0,
  kPassWriteFailed = 1u << 1,  // a write, its flush or a reposition failed
};

// Reads `file` from its current position to its end through `chunk` of
// `chunk_bytes` bytes and writes `words.replacement` over each match of
// `words.search`, flushing each write. Prints the write-protection warning for
// each write that fails; a failed reposition ends the pass. Returns a set of
// PatchPassResult flags.
unsigned RunPatchPass(const PatchIo& io, FILE* out, void* file, unsigned char* chunk, size_t chunk_bytes,
                      const PatchWords& words);

// The companion check, then the patch pass over `directory`/`binary`.
// Returns true when the pass ran to its end without a failed read, write or
// close; false after printing why not (the caller then prints the usage).
bool PatchFile(const PatchIo& io, FILE* out, const char* directory, const char* binary, const PatchWords& words,
               size_t chunk_bytes = kChunkBytes);

}  // namespace zamo::patcher
