// The tools' entry point on Windows, wmain (linked with -municode): the
// arguments come as UTF-16 and become UTF-8 here. The narrow main's would be
// the ANSI code page's best fit, in which "ł" is "l" and a name outside the
// page names another file.
#include <string>
#include <vector>

#include "file_platform_win32.h"
#include "tool_entry.h"

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<size_t>(argc));
  for (int i = 0; i < argc; ++i) arguments.push_back(zamo::Utf16ToUtf8(argv[i]));
  std::vector<const char*> pointers;
  pointers.reserve(arguments.size() + 1);
  for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
  pointers.push_back(nullptr);
  return ToolMain(argc, pointers.data());
}
