// The Windows console platform: a standard handle that is a file, a pipe or
// the NUL device (a character device, as a console is) is no console, so the
// tools' text goes there as the UTF-8 bytes. The console itself is run on
// by the walk-through's console cases, under wineconsole, as Wine without
// a display gives a program no console to write to.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "tests/support/test_support.h"
#include "tools/common/io/console_text.h"
#include "tools/common/io/file_platform_win32.h"

using namespace zamo;

namespace {

// Sets the standard handle of `stream` for as long as it lives.
class StandardHandleAs {
 public:
  StandardHandleAs(DWORD which, HANDLE handle) : which_(which), previous_(GetStdHandle(which)) {
    SetStdHandle(which, handle);
  }
  ~StandardHandleAs() { SetStdHandle(which_, previous_); }
  StandardHandleAs(const StandardHandleAs&) = delete;
  StandardHandleAs& operator=(const StandardHandleAs&) = delete;

 private:
  DWORD which_;
  HANDLE previous_;
};

HANDLE OpenForWriting(const std::string& path) {
  std::wstring wide;
  if (!Utf8ToUtf16(path.c_str(), wide)) return INVALID_HANDLE_VALUE;
  return CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST(ConsolePlatformWin32, AFileAPipeOrTheNulDeviceIsNoConsole) {
  ScopedTempDir dir;
  HANDLE read_end = nullptr, write_end = nullptr;
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 0));
  const HANDLE file = OpenForWriting(dir.File("report.txt"));
  const HANDLE nul = OpenForWriting("NUL");
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  ASSERT_NE(INVALID_HANDLE_VALUE, nul);
  ASSERT_EQ(static_cast<DWORD>(FILE_TYPE_CHAR), GetFileType(nul));
  const struct {
    const char* name;
    HANDLE handle;
  } handles[] = {{"a file", file}, {"a pipe", write_end}, {"the NUL device", nul}, {"no handle", nullptr}};
  const ConsolePlatform& platform = PlatformConsole();
  for (const auto& h : handles) {
    for (const StandardStream stream : {kStandardOutput, kStandardError}) {
      SCOPED_TRACE(std::string(h.name) + (stream == kStandardOutput ? " as standard output" : " as standard error"));
      const StandardHandleAs as(stream == kStandardOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE, h.handle);
      EXPECT_FALSE(platform.is_console(platform.context, stream));
      // And nothing of a console's write reaches it.
      EXPECT_FALSE(platform.write_console(platform.context, stream, u"ж", 1));
    }
  }
  DWORD waiting = 0;
  EXPECT_TRUE(PeekNamedPipe(read_end, nullptr, 0, nullptr, &waiting, nullptr));
  EXPECT_EQ(0u, waiting);
  CloseHandle(read_end);
  CloseHandle(write_end);
  CloseHandle(file);
  CloseHandle(nul);
}

}  // namespace
