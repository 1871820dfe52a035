// subfont: makes a copy of a TrueType font whose bytes 0x20 to 0xFF show the
// characters of an 8-bit code page, for the overlay, which hands each byte of
// a cue's text to the font as if it were a character code (see
// subfont_internal.h).
#pragma once

#include <string>

#include "tools/common/cli/exit_status.h"
#include "tools/common/io/file_io.h"

namespace zamo::subfont {

// The whole command line `subfont --codepage CP IN.ttf OUT.ttf`, without the
// program name; what goes to standard output (--help, --version) is appended
// to `out`, messages for standard error to `err`. Returns the exit status:
// 0 made, 1 made with characters lacking, 2 usage or failure. OUT is written
// whole or not at all, and never over IN; both go through `io`.
ExitStatus RunSubfont(int argc, const char* const argv[], std::string& out, std::string& err,
                      const FileIo& io = PlatformFileIo());

}  // namespace zamo::subfont
