// zamocheck [-d <Software Directory>] [--json] <Software Binary>: the report
// on standard output, command-line errors on standard error, and the exit
// status of RunZamocheck.
#include <stdio.h>

#include <string>

#include "tool_entry.h"
#include "zamocheck.h"

int ToolMain(int argc, const char* const* argv) {
  std::string out, err;
  int status = RunZamocheck(kFileZamocheckIo, argc, argv, &out, &err);
  fwrite(out.data(), 1, out.size(), stdout);
  fflush(stdout);
  fwrite(err.data(), 1, err.size(), stderr);
  return status;
}
