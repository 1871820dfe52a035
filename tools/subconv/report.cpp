// The report: what was lost and what keeps it, then the changes with their
// source lines (a few of each kind), then the counts.
#include <stdarg.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "subconv_internal.h"
#include "tools/common/text/string_format.h"

namespace zamo::subconv {
namespace {

struct KindInfo {
  const char* summary;
  bool lost;
};

const KindInfo kKinds[] = {
#define SUBCONV_KIND_INFO(name, summary, lost) {summary, lost},
    SUBCONV_CHANGE_KINDS(SUBCONV_KIND_INFO)
#undef SUBCONV_KIND_INFO
};

void AddLine(Report& report, uint32_t line, const char* format, va_list args) {
  if (line) report.text += "line " + std::to_string(line) + ": ";
  // A message quotes the input (a tag, a line passed over): its control
  // bytes are escaped, so an ESC or a CR of the file never reaches the
  // terminal as one.
  report.text += EscapeControlBytes(StringFormatList(format, args));
  report.text += '\n';
}

}  // namespace

Report MakeReport(const MessageSink& sink, bool all) {
  Report report{sink, all, std::string(), std::string(), {}, {}};
  return report;
}

void Headline(Report& report, const std::string& line) { report.headline = EscapeControlBytes(line) + "\n"; }

void Note(Report& report, uint32_t line, const char* format, ...) {
  va_list args;
  va_start(args, format);
  AddLine(report, line, format, args);
  va_end(args);
}

void Change(Report& report, ChangeKind kind, uint32_t line, const char* format, ...) {
  const uint64_t count = ++report.counts[kind];
  if (!report.all && count > kListedPerKind) return;
  va_list args;
  va_start(args, format);
  AddLine(report, line, format, args);
  va_end(args);
  report.listed_end[kind] = report.text.size();
}

bool Lost(const Report& report) {
  for (size_t kind = 0; kind < kChangeKindCount; ++kind) {
    if (kKinds[kind].lost && report.counts[kind]) return true;
  }
  return false;
}

void FlushReport(Report& report) {
  std::vector<std::pair<size_t, size_t>> more;  // where in the text, of which kind
  for (size_t kind = 0; kind < kChangeKindCount; ++kind) {
    if (!report.all && report.counts[kind] > kListedPerKind) more.push_back({report.listed_end[kind], kind});
  }
  std::sort(more.begin(), more.end());
  std::string lines = std::move(report.headline);
  size_t at = 0;
  for (const auto& [end, kind] : more) {
    lines.append(report.text, at, end - at);
    lines += "... and " + std::to_string(report.counts[kind] - kListedPerKind) + " more like it\n";
    at = end;
  }
  lines.append(report.text, at, std::string::npos);
  report.headline.clear();
  report.text.clear();
  if (!lines.empty()) report.sink(lines);
}

void Summarise(Report& report) {
  for (size_t kind = 0; kind < kChangeKindCount; ++kind) {
    if (report.counts[kind])
      report.text += std::string(kKinds[kind].summary) + ": " + std::to_string(report.counts[kind]) + "\n";
  }
}

}  // namespace zamo::subconv
