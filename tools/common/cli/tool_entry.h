// Every tool's program starts in ToolMain, with its arguments in UTF-8. The
// platform's entry point (tool_entry_posix.cpp, tool_entry_win32.cpp) is
// the one place that takes them from the system and converts them, once.
#pragma once

#include "exit_status.h"

// Defined by each tool's main.cpp. `argv[0]` is the program; `argv[argc]`
// is null. Returns the exit status.
zamo::ExitStatus ToolMain(int argc, const char* const* argv);
