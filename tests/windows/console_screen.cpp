// Runs a program on this process's console and writes down what the console
// then shows: for the tests that run a tool on a console (under Wine's
// wineconsole), where what counts is the text on the screen, not the bytes
// the tool wrote.
//
//   console_screen <screen file> <program> [arguments]
//
// The console is set to code page 437, which holds no Polish or Cyrillic
// letter, as a console's OEM page holds not all of a tool's text: only
// text written as UTF-16 shows such letters right. Its screen is made wide
// enough that no line of the program's wraps. The program runs with this
// console as its standard output and error; then each row of the screen
// down to the cursor goes to <screen file> in UTF-8, its trailing spaces
// cut, each ended by "\n". The exit status is the program's.
#include <stdio.h>
#include <windows.h>

#include <string>
#include <vector>

#include "tools/common/io/file_platform_win32.h"

namespace {

// The console's page while the program runs: the US OEM page.
const UINT kConsoleCodePage = 437;
// The screen's size in characters: wider than any line of a tool's report.
const SHORT kScreenColumns = 1000;
const SHORT kScreenRows = 500;
const int kExitUsage = 2;
const int kExitNotRun = 3;

// `argument` as the C runtime's parsing of a command line gives it back.
std::wstring Quoted(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote escaped.
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: console_screen <screen file> <program> [arguments]\n");
    return kExitUsage;
  }
  const HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode;
  if (!GetConsoleMode(console, &mode)) {
    fprintf(stderr, "console_screen: standard output is no console\n");
    return kExitNotRun;
  }
  if (!SetConsoleOutputCP(kConsoleCodePage) || !SetConsoleScreenBufferSize(console, {kScreenColumns, kScreenRows})) {
    fprintf(stderr, "console_screen: the console cannot be set up\n");
    return kExitNotRun;
  }
  std::wstring command = Quoted(argv[2]);
  for (int i = 3; i < argc; ++i) command += L" " + Quoted(argv[i]);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    fprintf(stderr, "console_screen: %s cannot be started\n", zamo::Utf16ToUtf8(argv[2]).c_str());
    return kExitNotRun;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = kExitNotRun;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);

  CONSOLE_SCREEN_BUFFER_INFO screen;
  if (!GetConsoleScreenBufferInfo(console, &screen)) {
    fprintf(stderr, "console_screen: the screen cannot be read\n");
    return kExitNotRun;
  }
  std::string shown;
  const SHORT rows = screen.dwCursorPosition.X > 0 ? screen.dwCursorPosition.Y + 1 : screen.dwCursorPosition.Y;
  std::vector<wchar_t> row(static_cast<size_t>(screen.dwSize.X) + 1);
  for (SHORT y = 0; y < rows; ++y) {
    DWORD read = 0;
    if (!ReadConsoleOutputCharacterW(console, row.data(), static_cast<DWORD>(screen.dwSize.X), {0, y}, &read)) {
      fprintf(stderr, "console_screen: row %d of the screen cannot be read\n", y);
      return kExitNotRun;
    }
    while (read > 0 && row[read - 1] == L' ') --read;
    row[read] = L'\0';
    shown += zamo::Utf16ToUtf8(row.data()) + "\n";
  }
  FILE* file = _wfopen(argv[1], L"wb");
  if (!file || fwrite(shown.data(), 1, shown.size(), file) != shown.size() || fclose(file) != 0) {
    fprintf(stderr, "console_screen: %s cannot be written\n", zamo::Utf16ToUtf8(argv[1]).c_str());
    return kExitNotRun;
  }
  return static_cast<int>(status);
}
