// zamocheck's command line: the directory, the JSON switch and the binary,
// then the checks and the report.
#include <string>

#include "cli.h"
#include "zamocheck.h"
#include "zamocheck_internal.h"

namespace zamo::zamocheck {

namespace {

const char kTool[] = "zamocheck";

}  // namespace

int RunZamocheck(const ZamocheckIo& io, int argc, const char* const* argv, std::string* out, std::string* err) {
  CLI::App app{
      "Says, before the patcher runs, whether the software will start once patched and show "
      "subtitles, and what the patch will change. Changes nothing.",
      kTool};
  std::string directory = ".", binary;
  bool json = false;
  app.add_option("-d,--directory", directory, "the software directory, as the patcher takes it (default: .)");
  app.add_flag("--json", json, "the report as one JSON document");
  app.add_option("binary", binary, "the software's program, in the directory")->required();
  int exit_status = 0;
  if (!ParseCommandLine(app, argc - 1, argv + 1, *out, *err, exit_status)) return exit_status;
  SoftwareReport report;
  CheckSoftware(io, directory, binary, &report);
  *out += json ? FormatReportJson(report) : FormatReportText(report);
  return ExitStatusOf(VerdictOf(report));
}

}  // namespace zamo::zamocheck
