// subcheck [options] FILE...: the report on standard output as it is made,
// errors on standard error, and the exit status of RunSubcheck.
#include <string>

#include "subcheck.h"
#include "tools/common/cli/tool_entry.h"
#include "tools/common/io/output_file.h"

using namespace zamo;

namespace {

// The context is the FileIo of the program's entry.
bool WriteToStandardOutput(void* context, const char* bytes, size_t length) {
  return WriteStandardOutput(*static_cast<const FileIo*>(context), std::string(bytes, length));
}

}  // namespace

ExitStatus ToolMain(int argc, const char* const* argv, const FileIo& io) {
  std::string err;
  const zamo::subcheck::ReportSink sink = {WriteToStandardOutput, const_cast<FileIo*>(&io)};
  const ExitStatus status = zamo::subcheck::RunSubcheck(argc, argv, sink, &err, io);
  WriteStandardError(err);
  return status;
}
