// The tools' text on a console. The tools make their text in UTF-8 and a
// file or a pipe gets those bytes as they are; a Windows console, though,
// shows the bytes written to it in its own code page (an OEM page such as
// 852 or 866, not UTF-8), so every Polish or Cyrillic letter would show as
// two others. There the text goes as UTF-16 through the console's own wide
// write instead, which shows every character whatever its page.
#pragma once

#include <stddef.h>

#include <string>

namespace zamo {

enum StandardStream {
  kStandardOutput = 0,
  kStandardError = 1,
};

// What the console's way needs of the platform (console_platform_posix.cpp,
// console_platform_win32.cpp), as a record that a test replaces.
struct ConsolePlatform {
  // Whether `stream` is a console that takes UTF-16: false for a file or a
  // pipe, and always on POSIX, whose terminals take the UTF-8 bytes.
  bool (*is_console)(void* context, StandardStream stream);
  // Writes all `count` UTF-16 units of `text` to the console `stream` is;
  // false when the console takes them not all.
  bool (*write_console)(void* context, StandardStream stream, const char16_t* text, size_t count);
  void* context;
};

// The platform's: what the programs use.
const ConsolePlatform& PlatformConsole();

// A standard stream as its text goes out: whether it is a console, asked of
// the platform at its first write (kConsoleNotAsked until then), and, on a
// console, the start of a UTF-8 sequence that a write ended inside, kept
// until the next write brings the rest, so that a character cut between two
// writes still shows as itself.
enum ConsoleAnswer {
  kConsoleNotAsked = -1,
  kNoConsole = 0,
  kConsole = 1,
};
struct ConsoleStream {
  const ConsolePlatform* platform;
  StandardStream stream;
  ConsoleAnswer answer;
  std::string cut;  // at most the first three bytes of one sequence
};

// A stream that has not written yet, over `platform`.
ConsoleStream MakeConsoleStream(const ConsolePlatform& platform, StandardStream stream);

// The process's own standard output and error, over PlatformConsole().
ConsoleStream& ProcessConsoleStream(StandardStream stream);

// Whether `stream` is a console; asks the platform once.
bool IsConsole(ConsoleStream& stream);

// Writes the UTF-8 `bytes` to the console `stream` is, as UTF-16: each
// character as itself (above U+FFFF as a surrogate pair), each stretch that
// is no UTF-8 (the longest start of a sequence that breaks off) as one
// U+FFFD, and a sequence that `bytes` ends inside kept for the next write.
// The console gets at most kConsoleWriteUnits units a call. False when it
// took not all.
bool WriteConsoleText(ConsoleStream& stream, const char* bytes, size_t count);

// Ends the text of `stream`: a sequence still cut, which no write will
// finish now, goes to the console as U+FFFD. True when nothing was left or
// it was written; nothing to do where the stream is no console.
bool FinishConsoleText(ConsoleStream& stream);

// UTF-16 units in one call of the console's write, and so a surrogate pair
// never parted: Windows before 8 refuses a call of more than about 64 KiB.
const size_t kConsoleWriteUnits = 8192;

}  // namespace zamo
