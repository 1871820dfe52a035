// zamocheck: tells a user, before the patcher runs, whether the software
// will start once patched and show subtitles, and what the patch will
// change. It reads the software's directory as the patcher takes it and
// changes nothing in it. This is the tool's entry; zamocheck_internal.h is
// what its own files and its tests share.
#pragma once

#include <string>

#include "tools/common/cli/exit_status.h"
#include "tools/common/io/file_io.h"

namespace zamo::zamocheck {

// Exit statuses (exit_status.h): kExitClean works, kExitFindings works
// with warnings, kExitFailed will not start (also a file that can't be read
// or a wrong option).

// The file reads zamocheck makes, so that a test can make one fail. The
// caller keeps the record, `files` and what `context` points to alive until
// the call it handed them to returns.
struct ZamocheckIo {
  // Reads the whole file, given `context` back. False with `*missing` true
  // when there is no file of that name, else with `error` set to a one-line
  // reason that names it.
  bool (*read_file)(void* context, const std::string& path, std::string* bytes, bool* missing, std::string* error);
  // What the movies, the font and the subtitle files are read through when
  // subcheck's engine and the movie reader read them.
  const FileIo* files;
  void* context;
};

// The files on the disk, read through `files` (read_file's context too).
ZamocheckIo FileZamocheckIo(const FileIo& files);

// The whole tool: parses the command line, checks, appends the report to
// `out` and errors about the command line to `err`, returns the exit status.
ExitStatus RunZamocheck(const ZamocheckIo& io, int argc, const char* const* argv, std::string* out, std::string* err);

}  // namespace zamo::zamocheck
