// zamocheck's report, as lines and as JSON, and its verdict.
#include <stdio.h>

#include <string>

#include "tools/common/cli/cli.h"
#include "tools/common/cli/json.h"
#include "tools/common/text/string_format.h"
#include "zamocheck_internal.h"

namespace zamo::zamocheck {

namespace {

// Turns a finished SoftwareReport into text lines or a JSON document, and reduces its lines to one
// verdict. Both formats work the verdict out from the lines through VerdictOf rather than reading
// a stored one, so they agree for the same report. The report itself is only read.
const char kTool[] = "zamocheck";

// Names in the JSON document, in the order of the enumerations.
const char* const kLevelNames[] = {"ok", "warning", "error"};
// Indexed by the Verdict value, so an enumerator added without a name here would read past the
// end.
const char* const kVerdictNames[] = {"starts", "starts-with-warnings", "will-not-start"};
const char* const kStateNames[] = {"unknown", "unpatched", "patched"};

// Says whether it starts, then what will show: "with subtitles" only when
// some movie's subtitle file shows a cue.
std::string VerdictText(const SoftwareReport& report) {
  // An unknown state gets no prefix, just as a patched one does.
  const std::string once = report.state == kStateUnpatched ? "once patched, " : "";
  const bool subtitles = report.subtitled_movies > 0;
  const char* none = "; no movie will show subtitles";
  switch (VerdictOf(report)) {
    case kVerdictStarts: return once + "the software will start" + (subtitles ? " with subtitles" : none);
    case kVerdictStartsWithWarnings:
      // Subtitles are mentioned here only when there are none.
      return once + "the software will start, with the warnings above" + (subtitles ? "" : none);
    case kVerdictWillNotStart: break;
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
    // The separator goes before each entry, so none trails the last: two findings give newline,
    // entry, comma and newline, entry.
    out += std::string(i ? ",\n" : "\n") + "    {\"level\": \"" + kLevelNames[report.lines[i].level] +
           "\", \"message\": " + JsonString(report.lines[i].text) + "}";
  }
  // Without findings the brackets close at once, as "[]".
  out += std::string(report.lines.empty() ? "" : "\n  ") + "],\n";
  out += std::string("  \"verdict\": \"") + kVerdictNames[verdict] + "\",\n";
  out += "  \"verdict_text\": " + JsonString(VerdictText(report)) + ",\n";
  out += "  \"movies_with_subtitles\": " + std::to_string(report.subtitled_movies) + ",\n";
  out += "  \"exit_status\": " + std::to_string(ExitStatusOf(verdict)) + "\n}\n";
  return out;
}

Verdict VerdictOf(const SoftwareReport& report) {
  Verdict verdict = kVerdictStarts;
  for (const ReportLine& line : report.lines) {
    // One error settles the verdict, whereas a warning only raises it and the loop goes on, since
    // an error may follow. No lines at all gives kVerdictStarts.
    if (line.level == kLevelError) return kVerdictWillNotStart;
    if (line.level == kLevelWarning) verdict = kVerdictStartsWithWarnings;
  }
  return verdict;
}

ExitStatus ExitStatusOf(Verdict verdict) {
  switch (verdict) {
    case kVerdictStarts: return kExitClean;
    case kVerdictStartsWithWarnings: return kExitFindings;
    case kVerdictWillNotStart: break;
  }
  // Any value not returned above also ends as a failure.
  return kExitFailed;
}

}  // namespace zamo::zamocheck
