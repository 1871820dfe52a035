// The subtitle file: reading `{start}{end}text` lines into a CueTable, looking
// a cue up by its start frame, and releasing a table.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "overlay_state.h"

// The few file and memory operations the reader uses, so that a test can make
// a file vanish or change between the two readings, or an allocation fail.
// `open` opens for binary reading and returns null on failure; `read` returns
// the number of bytes read, 0 at the end or on an error. `allocate` must give
// memory that free() releases: FreeCueTable releases the table with free().
struct CueFileIo {
  void* (*open)(const char* path);
  size_t (*read)(void* file, void* buffer, size_t bytes);
  void (*close)(void* file);
  void* (*allocate)(size_t bytes);
};

extern const CueFileIo kStdioCueFileIo;

enum { kCueLineBufferBytes = 4096 };  // one read yields at most 4095 characters

// Reads the subtitle file at `path`. Returns a table the caller owns and
// releases with FreeCueTable, or null when the path is null, the file can't be
// opened or the table can't be allocated. A file without cue lines gives a
// table of count 0. The file reads the same on every build: a carriage return
// before a newline is dropped and a byte 0x1A ends it, as the shipping
// platform's text mode reads it.
CueTable* LoadCueFile(const char* path, const CueFileIo* io = &kStdioCueFileIo);

// Hands every line piece of the file at `path` to `visit`, in file order, as
// both readings of LoadCueFile see them: translated as text mode reads, at
// most 4095 characters each, the newline included, terminated (a NUL inside
// ends the content for the reader). For tools that need to know where in the
// file each cue stands. Returns false, visiting nothing, when the path is
// null or the file can't be opened.
typedef void (*CuePieceVisitor)(void* context, const char* piece, size_t length);
bool ReadCueFilePieces(const char* path, CuePieceVisitor visit, void* context,
                       const CueFileIo* io = &kStdioCueFileIo);

// Releases every cue text, the entries and the table; null is allowed.
void FreeCueTable(CueTable* table);

// The index (1 to count) of the first cue whose start frame equals `frame`
// as a 32-bit value, else 0. A null table gives 0.
uint32_t FindCue(const CueTable* table, uint32_t frame);
