// No console of its own on POSIX: a terminal takes the UTF-8 bytes as a
// file does, so the text always goes as it is.
#include "console_text.h"

namespace zamo {

namespace {

bool IsConsoleOnPosix(void*, StandardStream) { return false; }

bool WriteConsoleOnPosix(void*, StandardStream, const char16_t*, size_t) { return false; }

const ConsolePlatform kPlatformConsole = {IsConsoleOnPosix, WriteConsoleOnPosix, nullptr};

}  // namespace

const ConsolePlatform& PlatformConsole() { return kPlatformConsole; }

}  // namespace zamo
