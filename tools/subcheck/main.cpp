// subcheck [options] FILE...: the report on standard output as it is made,
// errors on standard error, and the exit status of RunSubcheck.
#include <stdio.h>

#include <string>

#include "subcheck.h"
#include "tools/common/cli/tool_entry.h"
#include "tools/common/io/output_file.h"

using namespace zamo;

namespace {

bool WriteToStandardOutput(void*, const char* bytes, size_t length) {
  return WriteStandardOutput(std::string(bytes, length));
}

}  // namespace

ExitStatus ToolMain(int argc, const char* const* argv) {
  std::string err;
  const ExitStatus status =
      zamo::subcheck::RunSubcheck(argc, argv, zamo::subcheck::ReportSink{WriteToStandardOutput, nullptr}, &err);
  fwrite(err.data(), 1, err.size(), stderr);
  return status;
}
