// The tools' one command-line setup, on CLI11: every tool takes `--help`
// (its usage on standard output, exit 0), `--version` ("<tool> 1.0.0",
// exit 0), `--opt value` and `--opt=value`, and rejects an unknown or
// malformed option with one line on standard error that names it, exit 2.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "exit_status.h"

namespace zamo {

// Parses the arguments after the program name (`argc` of them in `argv`)
// into the options that the tool declared on `app`, whose name is the tool's.
// True when the tool goes on with its work. False when it ends now with
// `exit_status`: after --help or --version (their text appended to `out`,
// kExitClean) or a fault of the command line (one line "<tool>: ..." appended
// to `err`, status kExitFailed). Options only with "--": Windows-style "/x"
// arguments are file names like any other.
bool ParseCommandLine(CLI::App& app, int argc, const char* const* argv, std::string& out, std::string& err,
                      ExitStatus& exit_status);

// "<tool> <version>", as --version prints it.
std::string VersionText(const std::string& tool);

}  // namespace zamo
