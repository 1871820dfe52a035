// The Windows console: a standard handle is one when the console answers
// for its mode (a file, a pipe or the NUL device does not), and takes
// UTF-16 through WriteConsoleW, which shows every character whatever the
// console's code page.
#include <windows.h>

#include "console_text.h"

namespace zamo {

namespace {

HANDLE StandardHandle(StandardStream stream) {
  return GetStdHandle(stream == kStandardOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

bool IsConsoleOnWindows(void*, StandardStream stream) {
  const HANDLE handle = StandardHandle(stream);
  DWORD mode;
  return handle && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

bool WriteConsoleOnWindows(void*, StandardStream stream, const char16_t* text, size_t count) {
  const HANDLE handle = StandardHandle(stream);
  // wchar_t is UTF-16 on Windows, the same units as char16_t.
  const wchar_t* units = reinterpret_cast<const wchar_t*>(text);
  while (count > 0) {
    DWORD written = 0;
    if (!WriteConsoleW(handle, units, static_cast<DWORD>(count), &written, nullptr) || written == 0) return false;
    units += written;
    count -= written;
  }
  return true;
}

const ConsolePlatform kPlatformConsole = {IsConsoleOnWindows, WriteConsoleOnWindows, nullptr};

}  // namespace

const ConsolePlatform& PlatformConsole() { return kPlatformConsole; }

}  // namespace zamo
