// Every tool's program starts in ToolMain, with its arguments in UTF-8. The
// platform's entry point (tool_entry_posix.cpp, tool_entry_win32.cpp) is
// the one place that takes them from the system and converts them, once.
#pragma once

#include "exit_status.h"
#include "tools/common/io/file_io.h"

// Defined by each tool's main.cpp. `argv[0]` is the program; `argv[argc]`
// is null. Every file the tool reads or writes, standard output too, goes
// through `io`: the platform's for the program. Returns the exit status.
zamo::ExitStatus ToolMain(int argc, const char* const* argv, const zamo::FileIo& io);
