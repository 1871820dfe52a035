// zamocheck [-d <Software Directory>] [--json] <Software Binary>: the report
// on standard output, command-line errors on standard error, and the exit
// status of RunZamocheck, or 2 when the report could not be written.
#include <string>

#include "tools/common/cli/finish_tool.h"
#include "tools/common/cli/tool_entry.h"
#include "zamocheck.h"

using namespace zamo;

ExitStatus ToolMain(int argc, const char* const* argv) {
  std::string out, err;
  const ExitStatus status = zamo::zamocheck::RunZamocheck(zamo::zamocheck::kFileZamocheckIo, argc, argv, &out, &err);
  return FinishTool("zamocheck", out, err, status);
}
