// Plays a scenario through the overlay's exports linked straight into this
// program, against the stand-in video library: the overlay's own code without
// the DLL, the patched import table and the loader in between. Each build has
// it, so the chain under Wine can be compared with it on the same platform
// and with the host build.
//
//   overlay_direct [options] <movie path>     (options in scenario.h)
//
// Run it in the directory that holds subfont.ttf, as the software runs.
#include "overlay/src/platform.h"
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

}  // namespace

int main(int argc, char** argv) {
  Scenario scenario;
  if (!ParseScenario(argc, argv, &scenario)) return 2;
  // What loading the DLL does: the font path from the current directory.
  OverlayProcessAttach();
  const MovieCalls calls = {Open, Copy, Close, nullptr};
  return RunScenario(scenario, calls);
}
