// What the exports record of the software's calls, beside their subtitle
// work. Two builds of it, one per DLL: the product's (recording_none.cpp)
// records nothing and keeps nothing; the probe's (recording_probe.cpp)
// appends the probe's record (probe.h) to zamo-probe.txt. Each call comes
// after the overlay's own work and never changes what the export does or
// returns.
#pragma once

#include <stdint.h>

#include "overlay_state.h"
#include "probe.h"

namespace zamo::overlay {

// After the open: `movie_path` as the software passed it, `opened` whether
// the video library gave a movie; the state holds what the open loaded.
void RecordOpen(const OverlayState& s, const char* movie_path, bool opened);

// After the copy call was forwarded, with its words.
void RecordCopy(const OverlayState& s, MovieHandle handle, const void* destination, uint32_t pitch, uint32_t height,
                uint32_t x, uint32_t y, uint32_t flags);

// Before the close is forwarded.
void RecordClose();

// The probe's file operations from now on; null puts the C runtime's back.
// Only the tests' build of the probe's recording has it.
void SetRecordingFileIo(const ProbeFileIo* io);

}  // namespace zamo::overlay
