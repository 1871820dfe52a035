// The probe's recording: the one record of the movie that is open, private
// to this file as the overlay's state is to the exports, written through the
// C runtime's files (or a test's, in the tests' build).
#include "recording.h"

namespace zamo::overlay {

namespace {

ProbeRecord g_probe;
const ProbeFileIo* g_probe_io = &kStdioProbeFileIo;

}  // namespace

void RecordOpen(const OverlayState& s, const char* movie_path, bool opened) {
  char subtitle_path[kSubtitlePathBytes] = "";
  if (movie_path && movie_path[0]) MakeSubtitlePath(movie_path, subtitle_path);
  ProbeOpen(g_probe, g_probe_io, movie_path, opened, s.cues, subtitle_path);
}

void RecordCopy(const OverlayState& s, MovieHandle handle, const void* destination, uint32_t pitch, uint32_t height,
                uint32_t x, uint32_t y, uint32_t flags) {
  ProbeCopy(g_probe, s.layout, handle, destination, pitch, height, x, y, flags);
}

void RecordClose() { ProbeClose(g_probe); }

#ifdef ZAMO_EXPORTS_TEST_HOOKS
void SetRecordingFileIo(const ProbeFileIo* io) { g_probe_io = io ? io : &kStdioProbeFileIo; }
#endif

}  // namespace zamo::overlay
