// Writing a tool's output and error text as its program ends.
#include "finish_tool.h"

#include <stdio.h>

#include "exit_status.h"
#include "tools/common/io/output_file.h"

namespace zamo {

ExitStatus FinishTool(const FileIo& io, const char* tool, const std::string& out, const std::string& err,
                      ExitStatus status) {
  const bool written = WriteStandardOutput(io, out);
  fputs(err.c_str(), stderr);
  if (!written) {
    fprintf(stderr, "%s: standard output cannot be written\n", tool);
    return kExitFailed;
  }
  return status;
}

}  // namespace zamo
