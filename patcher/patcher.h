// The patcher's run: the banner, the command line, the usage text and the
// exit status, around PatchFile.
#pragma once

#include <stdio.h>

#include "patch_file.h"

namespace zamo::patcher {

// Settings of one run, pointing into the argument vector. The directory and
// the binary are not copied into fixed buffers: only the joined paths are, and
// those are never opened when they don't fit.
struct PatcherSettings {
  bool revert;
  const char* directory;  // "." until "-d" gives another
  const char* binary;     // "" until an argument gives one
};

// Reads argv[1, argc) left to right: "-u" (either case) selects revert, "-d"
// (either case) takes the next argument as the directory whatever it says and
// is ignored as the last argument, anything else is the binary. Later ones win.
PatcherSettings ReadArguments(int argc, char** argv);

void PrintBanner(FILE* out);
void PrintUsage(FILE* out, const char* program_name);

// The patcher's exit statuses; the lines printed before say what happened.
enum PatcherStatus : int {
  // The patch (or revert) pass ran over the whole file and every word it
  // found was written: "Patch applied successfully." (or reverted) was printed.
  kPatcherPassCompleted = 0,
  // No arguments, a binary that couldn't be opened, memory that couldn't be
  // had, or a read or write that failed in the pass; the usage text was
  // printed last. A pass that failed part way may have changed some words.
  kPatcherFailed = 1,
};

// The whole run; returns its exit status.
PatcherStatus RunPatcher(int argc, char** argv, const PatchIo& io, FILE* out);

}  // namespace zamo::patcher
