// zamopreview [options] MOVIE [SUBTITLES] (-o OUT | --stills DIR | --sheet FILE | --play), or --info MOVIE
#include <string>

#include "tools/common/cli/finish_tool.h"
#include "tools/common/cli/tool_entry.h"
#include "zamopreview.h"

using namespace zamo;
using namespace zamo::zamopreview;

ExitStatus ToolMain(int argc, const char* const* argv, const FileIo& io) {
  std::string out, err;
  const ExitStatus status = RunZamopreview(argc - 1, argv + 1, out, err, io);
  return FinishTool(io, "zamopreview", out, err, status);
}
