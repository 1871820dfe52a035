// The run of the program, top to bottom: banner, arguments, patch, status.
#include "patcher.h"

namespace zamo::patcher {

namespace {

const char* const kBannerLines[] = {"Subtitle Patch for Bink Videos\n", " ", " ", " ", " \n"};
const char kUsageFormat[] = " USAGE: %s [-u] [-d <Software Directory>] <Software Binary>\n";
const char kUsageRevertLine[] = "  -u: uninstall the previously installed patch (revert changes)";
const char kUsageDirectoryLine[] = "  -d: source path of the software to be patched";

// Whether `argument` is "-" and `letter` in either case; only A to Z and a
// to z pair up.
bool IsOption(const char* argument, char letter) {
  return argument[0] == '-' && (argument[1] == letter || argument[1] == letter - ('a' - 'A')) && argument[2] == '\0';
}

}  // namespace

PatcherSettings ReadArguments(int argc, char** argv) {
  PatcherSettings settings = {false, ".", ""};
  for (int i = 1; i < argc; ++i) {
    if (IsOption(argv[i], 'u')) {
      settings.revert = true;
    } else if (IsOption(argv[i], 'd')) {
      if (i + 1 < argc) settings.directory = argv[++i];
    } else {
      settings.binary = argv[i];
    }
  }
  return settings;
}

void PrintBanner(FILE* out) {
  for (const char* line : kBannerLines) PutLine(out, line);
}

void PrintUsage(FILE* out, const char* program_name) {
  fprintf(out, kUsageFormat, program_name);
  PutLine(out, kUsageRevertLine);
  PutLine(out, kUsageDirectoryLine);
}

PatcherStatus RunPatcher(int argc, char** argv, const PatchIo& io, FILE* out) {
  // A program started with an empty argument vector has no name to show.
  const char* program_name = argc > 0 && argv[0] ? argv[0] : "";
  PrintBanner(out);
  if (argc < 2) {
    PrintUsage(out, program_name);
    return kPatcherFailed;
  }
  PatcherSettings settings = ReadArguments(argc, argv);
  if (PatchFile(io, out, settings.directory, settings.binary, settings.revert ? kRevertWords : kApplyWords)) {
    return kPatcherPassCompleted;
  }
  PrintUsage(out, program_name);
  return kPatcherFailed;
}

}  // namespace zamo::patcher
