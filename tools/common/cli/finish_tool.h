// The end of every tool's program: what it made goes out, and a report lost
// on the way changes the exit status.
#pragma once

#include <string>

#include "exit_status.h"
#include "tools/common/io/file_io.h"

namespace zamo {

// The end of a tool's main: `out` to standard output through `io`, `err` to
// standard error, and `status`, or kExitFailed with a line on standard error
// when standard output could not be written.
ExitStatus FinishTool(const FileIo& io, const char* tool, const std::string& out, const std::string& err,
                      ExitStatus status);

}  // namespace zamo
