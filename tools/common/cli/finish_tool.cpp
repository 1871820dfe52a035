// Writing a tool's output and error text as its program ends.
#include "finish_tool.h"

#include "exit_status.h"
#include "tools/common/io/output_file.h"

namespace zamo {

ExitStatus FinishTool(const FileIo& io, const char* tool, const std::string& out, const std::string& err,
                      ExitStatus status) {
  const bool written = WriteStandardOutput(io, out);
  WriteStandardError(err);
  if (!written) {
    WriteStandardError(std::string(tool) + ": standard output cannot be written\n");
    return kExitFailed;
  }
  return status;
}

}  // namespace zamo
