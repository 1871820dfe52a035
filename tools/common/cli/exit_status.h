// The exit statuses of every tool, which scripts and editors read.
#pragma once

namespace zamo {

enum ExitStatus {
  kExitClean = 0,     // the work is done and nothing is to be reported: no warning, nothing lost
  kExitFindings = 1,  // the work is done, with findings: warnings, or text lost or replaced in a conversion
  kExitFailed = 2,    // the work is not done: a wrong command line, an unreadable input, an output not written
};

}  // namespace zamo
