// subcheck: shows a subtitle author what the overlay will do with a file,
// by running the overlay's own reader, schedule, layout, wrapper and drawing
// on a state of its own against a simulated movie. This is the tool's entry;
// subcheck_engine.h is the engine's one call for other tools, and
// subcheck_internal.h what the tool's own files and its tests share.
#pragma once

#include <stddef.h>

#include <string>

#include "tools/common/cli/exit_status.h"
#include "tools/common/io/file_io.h"

namespace zamo::subcheck {

// Where a report goes, piece by piece: `write` returns false when the bytes
// could not be written, and the report is then lost.
struct ReportSink {
  bool (*write)(void* context, const char* bytes, size_t length);
  void* context;
};

// The whole tool: parses the command line (argv[0] is the program), checks
// every file, writes the report to `out` and the error lines to `err`, and
// returns the exit status: kExitFailed also when the report could not be
// written. Every file is read and written through `io`.
ExitStatus RunSubcheck(int argc, const char* const* argv, const ReportSink& out, std::string* err,
                       const FileIo& io = PlatformFileIo());
// The same with the report gathered in a string.
ExitStatus RunSubcheck(int argc, const char* const* argv, std::string* out, std::string* err,
                       const FileIo& io = PlatformFileIo());

}  // namespace zamo::subcheck
