// How the tools write what they make: whole or not at all, never over their
// own input, and never a report lost without an exit status that says so.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "console_text.h"
#include "file_io.h"
#include "file_platform.h"

namespace zamo {

// Whether `path` may be written as an output made from `inputs`: false for
// a `path` that exists and is not a regular file (a directory, a device),
// and for a `path` that names the same file as one of `inputs`, by that
// name or another (a hard or symbolic link), with a one-line reason, naming
// the path, in `error` (no tool name, no newline). A tool calls it before it
// reads its inputs, so that a refusal comes before any report; the writing
// checks again.
bool CheckOutputTarget(const std::string& path, const std::vector<std::string>& inputs, std::string& error);

// Where an output's file is or would be, so that two names of one file
// compare alike whether it exists yet or not: the nearest directory on its
// path that exists, by identity (so that a link to it, "./" and the like
// are seen through), and the names after it, compared as the platform
// compares names (letter case folded on Windows).
struct OutputPlace {
  bool exists;                     // a regular file is there already
  FileIdentity file;               // which, when it exists (a link's target)
  FileIdentity directory;          // the nearest directory of the path that exists
  std::vector<std::string> names;  // the names below it; the last is the file's own
};
OutputPlace PlaceOfOutput(const std::string& path);
// Whether `a` and `b` are or would be in one directory.
bool SameDirectory(const OutputPlace& a, const OutputPlace& b);
// Whether `a` and `b` are or would be one file: by identity when both
// exist, else by their directory and name.
bool SameFile(const OutputPlace& a, const OutputPlace& b);

// Whether the directory `path` can take outputs, before anything is
// written: true when it is a directory, or is missing and the directory it
// would be in exists (a missing parent is not made, as a mistyped parent
// would otherwise scatter directories). False with a one-line reason, naming
// the path, in `error` (no tool name, no newline) when it names something
// else or its parent is missing. A tool checks so up front and makes the
// directory with MakeOutputDirectory only when its first file goes into it,
// so that a run that fails or writes nothing leaves none.
bool CheckOutputDirectory(const std::string& path, std::string& error);

// Makes sure the directory `path` is there for outputs: true when it is a
// directory or was made now (itself only, as CheckOutputDirectory says).
// False with a one-line reason, naming the path, in `error` (no tool name,
// no newline) when it names something else or cannot be made.
bool MakeOutputDirectory(const std::string& path, std::string& error);

// Writes `bytes` as the file `path`: into a new temporary file in the same
// directory, flushed to the disk and closed, each step checked, then renamed
// over `path` in one step. On any failure the temporary file is removed and
// `path` is as it was (absent, or the old file byte for byte), also when the
// run is interrupted (see PlatformMarkTemporaryFile). Refused before
// anything is made: what CheckOutputTarget refuses. A symbolic
// link at `path` to another file is itself replaced; what it named stays.
// False with a one-line reason, naming the path, in `error` (no tool name,
// no newline). The temporary file is made, written, closed, renamed and
// removed through `io`.
bool WriteOutputFile(const FileIo& io, const std::string& path, const std::string& bytes,
                     const std::vector<std::string>& inputs, std::string& error);

// An output too large to hold whole (a movie), written as WriteOutputFile
// writes, in pieces: into a new temporary file beside `path`, which
// FinishOutputFile flushes to the disk and renames over `path`. Until then
// `path` is as it was; AbandonOutputFile, or an interruption of the run,
// removes the temporary file.
struct OutputStream;
// Null with a one-line reason naming the path in `error`: what
// CheckOutputTarget refuses, or a temporary file that can't be made. The
// stream writes through `io`, which must outlive it (until
// FinishOutputFile or AbandonOutputFile).
OutputStream* BeginOutputFile(const FileIo& io, const std::string& path, const std::vector<std::string>& inputs,
                              std::string& error);
// False when the bytes could not all be written; the stream then fails at
// its finish.
bool WriteOutputStream(OutputStream* stream, const char* bytes, size_t count);
// Moves where the next piece goes to `offset` bytes from the start, for a
// writer that goes back to fill in sizes; false when the system refuses,
// and the stream then fails at its finish.
bool SeekOutputStream(OutputStream* stream, uint64_t offset);
// Why the stream's first write or seek failed, as ": no space left on the
// device"; empty while none has (and for null).
std::string OutputStreamFailure(const OutputStream* stream);
// Flushes, closes and renames; releases the stream whatever happens. False
// with a one-line reason naming the path, the temporary file removed.
bool FinishOutputFile(OutputStream* stream, std::string& error);
// Removes the temporary file and releases the stream; null is allowed.
void AbandonOutputFile(OutputStream* stream);

// Writes `bytes` to standard output and flushes it; false when any of it
// could not be written, so the tool exits 2 instead of reporting success.
// The writing and the flush go through `io`; on a console the text goes as
// UTF-16 through the platform's console instead (console_text.h).
bool WriteStandardOutput(const FileIo& io, const std::string& bytes);
// The same through `console`, the stream's record, which a test makes.
bool WriteStandardOutput(const FileIo& io, const std::string& bytes, ConsoleStream& console);

// Writes `text` to standard error and flushes it, as UTF-16 on a console.
// False when any of it could not be written; a tool has no better place to
// say so. Not through a tool's FileIo: a failing standard output must not
// silence the line that says so.
bool WriteStandardError(const std::string& text);
// The same through `io` and `console`, which a test makes.
bool WriteStandardError(const FileIo& io, const std::string& text, ConsoleStream& console);

}  // namespace zamo
