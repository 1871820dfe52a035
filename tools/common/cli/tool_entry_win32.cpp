// The tools' entry point on Windows, wmain (linked with -municode): the
// arguments come as UTF-16 and become UTF-8 here. The narrow main's would be
// the ANSI code page's best fit, in which "ł" is "l" and a name outside the
// page names another file.
#include <string>
#include <vector>

#include "tool_entry.h"
#include "tools/common/io/console_text.h"
#include "tools/common/io/file_platform_win32.h"

// cmd, unlike a POSIX shell, hands "*.srt" to the program as it was typed.
// MinGW-w64's wide startup passes this flag to msvcrt's __wgetmainargs,
// which then replaces each argument with * or ? in its last part by the
// names it matches, in the order the directory lists them (a pattern that
// matches nothing stays as typed), before wmain sees them: so
// `subconv --out-dir out *.srt` works from cmd as from a shell. Wine's
// msvcrt does the same.
extern "C" {
int _dowildcard = -1;
}

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<size_t>(argc));
  for (int i = 0; i < argc; ++i) arguments.push_back(zamo::Utf16ToUtf8(argv[i]));
  std::vector<const char*> pointers;
  pointers.reserve(arguments.size() + 1);
  for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
  pointers.push_back(nullptr);
  const int status = ToolMain(argc, pointers.data(), zamo::PlatformFileIo());
  // A character that the text's last write left cut shows as U+FFFD rather than vanish.
  zamo::FinishConsoleText(zamo::ProcessConsoleStream(zamo::kStandardOutput));
  zamo::FinishConsoleText(zamo::ProcessConsoleStream(zamo::kStandardError));
  return status;
}
