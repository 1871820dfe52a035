// subconv [--fps N] [--input-fps N] [--codepage CP] [--font FILE] [--input-codepage CP] IN OUT
//         or [options] --out-dir DIR IN..., or [options] --beside DIR IN...
#include <string>

#include "subconv.h"
#include "tools/common/cli/finish_tool.h"
#include "tools/common/cli/tool_entry.h"
#include "tools/common/io/output_file.h"

using namespace zamo;
using namespace zamo::subconv;

ExitStatus ToolMain(int argc, const char* const* argv, const FileIo& io) {
  std::string out;
  // The report goes to standard error as it is made, not held to the end.
  const ExitStatus status = RunSubconv(
      argc - 1, argv + 1, out, [](const std::string& lines) { WriteStandardError(lines); }, io);
  return FinishTool(io, "subconv", out, std::string(), status);
}
