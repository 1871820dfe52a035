// TEMPORARY stand-in until the shared tool helpers are merged.
#pragma once
#include <stdarg.h>
#include <stdio.h>
#include <string>
#include <CLI/CLI.hpp>
#include <memory>
#include "code_pages.h"
#include "overlay_state.h"
// Small helpers for the tool: printf-style formatting into a string, UTF-8 encoding, whole-file
// reading and a thin layer over CLI11. The functions are inline, so several sources can include
// the header. Failures come back as a return value and a line in `error`.
inline std::string StringFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline std::string StringFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  // The measuring pass uses up `args`, so the writing pass needs a copy taken beforehand.
  va_copy(again, args);
  int length = vsnprintf(nullptr, 0, format, args);
  va_end(args);
  // The measured length leaves out the NUL: 480 as "%u" gives 3, and the second pass may write 4
  // bytes, the last over the string's own terminator. A format error (negative) gives an empty
  // string.
  std::string text(length > 0 ? size_t(length) : 0, '\0');
  if (length > 0) vsnprintf(&text[0], text.size() + 1, format, again);
  va_end(again);
  return text;
}
const uint32_t kReplacementCharacter = 0xFFFD;
inline void AppendUtf8(uint32_t c, std::string* out) {
  // 0xE9 takes the two-byte branch: 0xC0 | 3 and 0x80 | 0x29 give C3 A9.
  if (c < 0x80) {
    *out += static_cast<char>(c);
  } else if (c < 0x800) {
    *out += static_cast<char>(0xC0 | (c >> 6));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out += static_cast<char>(0xE0 | (c >> 12));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (c >> 18));
    *out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  }
}
inline bool ReadWholeFile(const std::string& path, std::string* raw, std::string* error) {
  FILE* file = fopen(path.c_str(), "rb");
  if (!file) { *error = path + ": cannot be read"; return false; }
  char buffer[65536];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, file)) > 0) raw->append(buffer, got);
  // Asked before fclose, after which the stream can't be used. Bytes read before a failure stay in
  // `raw`.
  bool failed = ferror(file) != 0;
  fclose(file);
  if (failed) *error = path + ": cannot be read";
  return !failed;
}
inline const CodePage* DetectCodePage(const std::string&) { return nullptr; }
inline const CodePage* CodePageCovering(const std::u32string& text) {
  for (char32_t c : text) if (c > 0xFF) return nullptr;
  return FindCodePage("windows-1252");
}
struct ToolCommandLine { std::unique_ptr<CLI::App> app; };
inline ToolCommandLine MakeToolCommandLine(const char* name, const char* description) {
  ToolCommandLine c; c.app.reset(new CLI::App(description, name)); return c;
}
inline int ParseToolCommandLine(ToolCommandLine& c, int argc, const char* const* argv, std::string* out, std::string* error) {
  // CallForHelp derives from ParseError, so it must be caught first or --help would end as an
  // error.
  try { c.app->parse(argc, argv); } catch (const CLI::CallForHelp&) { *out = c.app->help(); return 0; }
  catch (const CLI::ParseError& e) { *error = std::string("subcheck: ") + e.what(); return 2; }
  return 0;
}
