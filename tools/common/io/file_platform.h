// What the tools need of the platform's file system, beyond the C library:
// the one place that knows POSIX from Windows (file_platform_posix.cpp,
// file_platform_win32.cpp). Every path is UTF-8 (on POSIX, the bytes of the
// name); the Windows file alone converts it for the system's wide calls.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include <string>

namespace zamo {

// Which file a path names, so that two names of one file compare equal:
// device and inode on POSIX, volume serial and file index on Windows.
struct FileIdentity {
  uint64_t volume;
  uint64_t file;
};

enum PathKind {
  kPathMissing = 0,  // nothing of that name (a missing directory too)
  kPathRegularFile = 1,
  kPathOther = 2,  // a directory, a device, a pipe: nothing to replace
};

// What `path` names, following links; `identity` is set for a regular file.
PathKind InspectPath(const char* path, FileIdentity& identity);

// kPathSeparators: the characters after which a path's last name begins
// (what stands before it names the directory). kPlatformFoldsNameCase:
// whether the file system takes names that differ in letter case alone for
// one name (as FoldCase folds them).
#ifdef _WIN32
const char kPathSeparators[] = "/\\:";  // ':' ends a drive, as in "C:out.bis"
const bool kPlatformFoldsNameCase = true;
#else
const char kPathSeparators[] = "/";
const bool kPlatformFoldsNameCase = false;
#endif

// Opens `path` for reading in binary without waiting: a pipe without a
// writer, or a device that waits for one, opens at once too (and is then
// refused by its kind). Null when it cannot be opened.
FILE* PlatformOpenForReading(const char* path);

// Moves the read position of `file` to `offset` bytes from its start, for
// files above 2 GiB too. False when the system refuses.
bool PlatformSeekFile(FILE* file, uint64_t offset);

// Removes the file `path`.
bool PlatformRemove(const char* path);

// Whether `path` names a directory, following links.
bool PlatformIsDirectory(const char* path);

// Whether `path` names a directory, following links, with which one in
// `identity`, so that two names of one directory compare equal.
bool PlatformDirectoryIdentity(const char* path, FileIdentity& identity);

// Makes the directory `path`, not its parents; false with errno set (ENOENT
// for a parent that is missing, EEXIST for a name that is taken).
bool PlatformMakeDirectory(const char* path);

// Creates `path` for writing in binary; null when it exists already or
// cannot be made. A file that replaces `like` (null: none) takes its
// permissions where the platform has them.
FILE* PlatformCreateNewFile(const char* path, const char* like);

// The size in bytes of the open `file` in `bytes` when it is a regular file;
// false for anything else (a pipe, a device, a directory), whose size tells
// nothing of what reading it gives.
bool PlatformRegularFileSize(FILE* file, uint64_t& bytes);

// Pushes what the system holds of `file` to the disk.
bool PlatformSyncFile(FILE* file);

// Renames `from` to `to`, replacing a file of that name in one step.
bool PlatformRenameOver(const char* from, const char* to);

// Whether `path` is a pattern left as it was typed because it matched no
// file: on Windows, where the C runtime expands "*" and "?" in a program's
// arguments (see tool_entry_win32.cpp) and no name can hold them; never on
// POSIX, whose shells expand patterns and whose names may hold either.
bool PlatformIsUnmatchedPattern(const char* path);

// Marks `path`, a temporary file just made, to be removed should the run
// be interrupted before the file is renamed or removed: on SIGINT, SIGTERM
// or SIGHUP (one the process ignores stays ignored), and on Windows on
// Ctrl-C, Ctrl-Break or the console's closing, every marked file is
// removed, then the process ends as the interruption would have ended it
// (on POSIX by the signal itself, so its parent sees which). The handlers
// are in place only while a mark is held. Returns the mark, or -1 when
// every mark is taken or the path is too long to keep, and the file is then
// left by an interruption as before.
int PlatformMarkTemporaryFile(const char* path);

// Ends a mark of PlatformMarkTemporaryFile (-1 is allowed), once the file
// is renamed or removed: an interruption after that leaves the name alone.
void PlatformUnmarkTemporaryFile(int mark);

// A number that differs between processes running at once, for names of
// temporary files.
unsigned long PlatformProcessId();

// A name as the platform's narrow calls give it (the ANSI code page on
// Windows, where the overlay takes its names so), in UTF-8; a byte that is
// no character there becomes U+FFFD.
std::string PlatformNarrowNameToUtf8(const std::string& name);

}  // namespace zamo
