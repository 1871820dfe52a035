// zamocheck: tells a user, before the patcher runs, whether the software
// will start once patched and show subtitles, and what the patch will
// change. It reads the software's directory as the patcher takes it and
// changes nothing in it. This is the tool's entry; zamocheck_internal.h is
// what its own files and its tests share.
#pragma once

#include <string>

#include "tools/common/cli/exit_status.h"

namespace zamo::zamocheck {

// Exit statuses (exit_status.h): kExitClean works, kExitFindings works
// with warnings, kExitFailed will not start (also a file that can't be read
// or a wrong option).

// The file reads zamocheck makes, so that a test can make one fail.
struct ZamocheckIo {
  // Reads the whole file. False with `*missing` true when there is no file
  // of that name, else with `error` set to a one-line reason that names it.
  bool (*read_file)(const std::string& path, std::string* bytes, bool* missing, std::string* error);
};

extern const ZamocheckIo kFileZamocheckIo;

// The whole tool: parses the command line, checks, appends the report to
// `out` and errors about the command line to `err`, returns the exit status.
ExitStatus RunZamocheck(const ZamocheckIo& io, int argc, const char* const* argv, std::string* out, std::string* err);

}  // namespace zamo::zamocheck
