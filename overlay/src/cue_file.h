// The subtitle file: reading `{start}{end}text` lines into a CueTable, looking
// a cue up by its start frame, and releasing a table. The reader's calls and
// records are the front's (overlay.h); the lookup is the schedule's own.
#pragma once

#include <stdint.h>

#include "overlay/overlay.h"

namespace zamo::overlay {

// The index (1 to count) of the first cue whose start frame equals `frame`
// as a 32-bit value, else 0. A null table gives 0.
uint32_t FindCue(const CueTable* table, uint32_t frame);

}  // namespace zamo::overlay
