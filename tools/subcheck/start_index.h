// Which cue the overlay's schedule finds on a start frame, for a whole table
// at once: the overlay looks each frame up by a walk over the table, which
// over a long file costs the square of its cue count.
#pragma once

#include <stdint.h>

#include <vector>

#include "overlay/overlay.h"

namespace zamo::subcheck {

// A start frame, as the overlay compares it (the signed start as a 32-bit
// unsigned value), and the first cue in file order that starts on it.
struct StartEntry {
  uint32_t frame;
  uint32_t cue;  // 1 to count
};

// Every distinct start frame of `table`, in increasing order, each with its
// first cue in file order. Empty for a null table.
std::vector<StartEntry> IndexStartFrames(const overlay::CueTable* table);

// The cue the overlay finds on `frame` (the same answer as its own search),
// or 0 when no cue starts on it. `index` comes from IndexStartFrames.
uint32_t FirstCueStartingOn(const std::vector<StartEntry>& index, uint32_t frame);

}  // namespace zamo::subcheck
