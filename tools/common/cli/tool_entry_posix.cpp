// The tools' entry point on POSIX: the arguments are the bytes the system
// gives, the same bytes that name the files.
#include "tool_entry.h"

int main(int argc, char** argv) { return ToolMain(argc, argv, zamo::PlatformFileIo()); }
