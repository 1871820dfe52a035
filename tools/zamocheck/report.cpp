// zamocheck's report, as lines and as JSON, and its command line.
#include <stdio.h>

#include <string>

#include "cli.h"
#include "json.h"
#include "string_format.h"
#include "zamocheck.h"

namespace {

const char kTool[] = "zamocheck";

// Names in the JSON document, in the order of the enumerations.
const char* const kLevelNames[] = {"ok", "warning", "error"};
const char* const kVerdictNames[] = {"starts", "starts-with-warnings", "will-not-start"};
const char* const kStateNames[] = {"unknown", "unpatched", "patched"};

std::string VerdictText(const SoftwareReport& report) {
  const std::string once = report.state == kStateUnpatched ? "once patched, " : "";
  switch (VerdictOf(report)) {
    case kVerdictStarts:
      return once + "the software will start with subtitles";
    case kVerdictStartsWithWarnings:
      return once + "the software will start, with the warnings above";
    case kVerdictWillNotStart:
      break;
  }
  return once + "the software will not start";
}

}  // namespace

std::string FormatReportText(const SoftwareReport& report) {
  std::string out;
  for (const ReportLine& line : report.lines) {
    out += std::string(kTool) + ": " + kLevelNames[line.level] + ": " + line.text + "\n";
  }
  return out + kTool + ": verdict: " + VerdictText(report) + "\n";
}

std::string FormatReportJson(const SoftwareReport& report) {
  const Verdict verdict = VerdictOf(report);
  std::string out = "{\n  \"software\": " + JsonString(report.binary) + ",\n";
  out += std::string("  \"state\": \"") + kStateNames[report.state] + "\",\n  \"findings\": [";
  for (size_t i = 0; i < report.lines.size(); ++i) {
    out += std::string(i ? ",\n" : "\n") + "    {\"level\": \"" + kLevelNames[report.lines[i].level] +
           "\", \"message\": " + JsonString(report.lines[i].text) + "}";
  }
  out += std::string(report.lines.empty() ? "" : "\n  ") + "],\n";
  out += std::string("  \"verdict\": \"") + kVerdictNames[verdict] + "\",\n";
  out += "  \"verdict_text\": " + JsonString(VerdictText(report)) + ",\n";
  out += "  \"exit_status\": " + std::to_string(ExitStatusOf(verdict)) + "\n}\n";
  return out;
}

int RunZamocheck(const ZamocheckIo& io, int argc, const char* const* argv, std::string* out, std::string* err) {
  CLI::App app{"Says, before the patcher runs, whether the software will start once patched and show "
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
