// The report: one line per change with its source line, then the counts.
#include <stdarg.h>

#include "string_format.h"
#include "subconv_internal.h"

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

const size_t kFlushBytes = 65536;

void AddLine(Report& report, uint32_t line, const char* format, va_list args) {
  if (line) report.text += "line " + std::to_string(line) + ": ";
  // A message quotes the input (a tag, a line passed over): its control
  // bytes are escaped, so an ESC or a CR of the file never reaches the
  // terminal as one.
  report.text += EscapeControlBytes(StringFormatList(format, args));
  report.text += '\n';
  if (report.text.size() >= kFlushBytes) FlushReport(report);
}

}  // namespace

void Note(Report& report, uint32_t line, const char* format, ...) {
  va_list args;
  va_start(args, format);
  AddLine(report, line, format, args);
  va_end(args);
}

void Change(Report& report, ChangeKind kind, uint32_t line, const char* format, ...) {
  ++report.counts[kind];
  va_list args;
  va_start(args, format);
  AddLine(report, line, format, args);
  va_end(args);
}

bool Lost(const Report& report) {
  for (size_t kind = 0; kind < kChangeKindCount; ++kind) {
    if (kKinds[kind].lost && report.counts[kind]) return true;
  }
  return false;
}

void FlushReport(Report& report) {
  if (!report.text.empty()) report.sink(report.text);
  report.text.clear();
}

void Summarise(Report& report) {
  for (size_t kind = 0; kind < kChangeKindCount; ++kind) {
    if (report.counts[kind])
      report.text += std::string(kKinds[kind].summary) + ": " + std::to_string(report.counts[kind]) + "\n";
  }
}

}  // namespace zamo::subconv
