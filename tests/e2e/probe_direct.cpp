// Plays a scenario through the probe's exports linked straight into this
// program, against the stand-in video library, as overlay_direct does with
// the product's; with --record-fails the probe's file operations fail, as in
// a working directory where zamo-probe.txt can't be written.
//
//   probe_direct [--record-fails open|write] [options] <movie path>   (options in scenario.h)
//
// Run it in the directory that holds subfont.ttf, as the software runs.
#include <string.h>

#include <vector>

#include "overlay/src/platform.h"
#include "overlay/src/recording.h"
#include "overlay/src/video_library.h"
#include "scenario.h"

using namespace zamo::overlay;

namespace {

VideoWord Open(VideoWord path, VideoWord flags) { return ZamoOpen(path, flags); }

VideoWord Copy(VideoWord handle, VideoWord destination, VideoWord pitch, VideoWord height, VideoWord x, VideoWord y,
               VideoWord flags) {
  return ZamoCopyToBuffer(handle, destination, pitch, height, x, y, flags);
}

VideoWord Close(VideoWord handle) { return ZamoClose(handle); }

// The failing file: the open gives nothing, or every write fails.
int g_file;
void* FailingOpen(void*, const char*) { return nullptr; }
void* OpenOnly(void*, const char*) { return &g_file; }
bool FailingWrite(void*, void*, const char*, size_t) { return false; }
void CloseNothing(void*, void*) {}
const ProbeFileIo kOpenFails = {FailingOpen, FailingWrite, CloseNothing, nullptr};
const ProbeFileIo kWritesFail = {OpenOnly, FailingWrite, CloseNothing, nullptr};

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  if (args.size() > 2 && !strcmp(args[1], "--record-fails")) {
    const char* how = args[2];
    if (strcmp(how, "open") && strcmp(how, "write")) return 2;
    SetRecordingFileIo(!strcmp(how, "open") ? &kOpenFails : &kWritesFail);
    args.erase(args.begin() + 1, args.begin() + 3);
  }
  Scenario scenario;
  if (!ParseScenario(int(args.size()), args.data(), &scenario)) return 2;
  // What loading the DLL does: the font path from the current directory.
  OverlayProcessAttach();
  const MovieCalls calls = {Open, Copy, Close, nullptr};
  return RunScenario(scenario, calls);
}
