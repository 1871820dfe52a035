// subfont --codepage CP IN.ttf OUT.ttf
#include <string>

#include "subfont.h"
#include "tools/common/cli/finish_tool.h"
#include "tools/common/cli/tool_entry.h"

using namespace zamo;
using namespace zamo::subfont;

ExitStatus ToolMain(int argc, const char* const* argv, const FileIo& io) {
  std::string out, err;
  const ExitStatus status = RunSubfont(argc - 1, argv + 1, out, err, io);
  return FinishTool(io, "subfont", out, err, status);
}
