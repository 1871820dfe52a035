// zamocheck: tells a user, before the patcher runs, whether the software
// will start once patched and show subtitles, and what the patch will
// change. It reads the software's directory as the patcher takes it and
// changes nothing in it.
//
// Glossary
//   the software       the program the patcher is run on (the binary)
//   unpatched          it imports the video library, binkw32.dll
//   patched            it imports the overlay, zamow32.dll
//   match              four bytes that the patcher's scan replaces
//   line               one finding of the report: ok, warning or error
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "exit_status.h"

enum LineLevel { kLevelOk, kLevelWarning, kLevelError };

struct ReportLine {
  LineLevel level;
  std::string text;  // one line; bytes of names and paths, controls shown as \xNN
};

enum SoftwareState { kStateUnknown, kStateUnpatched, kStatePatched };

enum Verdict { kVerdictStarts, kVerdictStartsWithWarnings, kVerdictWillNotStart };

// Exit statuses (exit_status.h): kExitClean works, kExitFindings works
// with warnings, kExitFailed will not start (also a file that can't be read
// or a wrong option).

struct SoftwareReport {
  std::string binary;      // the binary's path, joined to the directory as the patcher joins it
  SoftwareState state;
  std::vector<ReportLine> lines;  // in the order of the checks
};

// The file reads zamocheck makes, so that a test can make one fail.
struct ZamocheckIo {
  // Reads the whole file. False with `*missing` true when there is no file
  // of that name, else with `error` set to a one-line reason that names it.
  bool (*read_file)(const std::string& path, std::string* bytes, bool* missing, std::string* error);
};

extern const ZamocheckIo kFileZamocheckIo;

// Runs every check on `directory`/`binary` and fills `report`.
void CheckSoftware(const ZamocheckIo& io, const std::string& directory, const std::string& binary,
                   SoftwareReport* report);

Verdict VerdictOf(const SoftwareReport& report);
int ExitStatusOf(Verdict verdict);

// The report as lines ("zamocheck: ok: ...", then the verdict), and as one
// JSON document with the same content.
std::string FormatReportText(const SoftwareReport& report);
std::string FormatReportJson(const SoftwareReport& report);

// The whole tool: parses the command line, checks, appends the report to
// `out` and errors about the command line to `err`, returns the exit status.
int RunZamocheck(const ZamocheckIo& io, int argc, const char* const* argv, std::string* out, std::string* err);
