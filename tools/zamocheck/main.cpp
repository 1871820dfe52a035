// zamocheck [-d <Software Directory>] [--json] <Software Binary>: the report
// on standard output, command-line errors on standard error, and the exit
// status of RunZamocheck, or 2 when the report could not be written.
#include <string>

#include "tools/common/cli/finish_tool.h"
#include "tools/common/cli/tool_entry.h"
#include "zamocheck.h"

using namespace zamo;

ExitStatus ToolMain(int argc, const char* const* argv, const FileIo& io) {
  std::string out, err;
  const ExitStatus status = zamo::zamocheck::RunZamocheck(zamo::zamocheck::FileZamocheckIo(io), argc, argv, &out, &err);
  return FinishTool(io, "zamocheck", out, err, status);
}
