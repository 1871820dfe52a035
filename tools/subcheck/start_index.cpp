// The start frames of a cue table, sorted once, so that each of the
// schedule's steps costs a step through them instead of a walk over the table.
#include "start_index.h"

#include <algorithm>

namespace zamo::subcheck {

std::vector<StartEntry> IndexStartFrames(const overlay::CueTable* table) {
  std::vector<StartEntry> index;
  if (!table) return index;
  index.reserve(table->count);
  for (uint32_t i = 1; i <= table->count; ++i)
    index.push_back({static_cast<uint32_t>(table->entries[i].start_frame), i});
  // Sorting by frame, then by cue, brings each frame's first cue in file
  // order in front of the others of that frame; only that one is kept.
  std::sort(index.begin(), index.end(), [](const StartEntry& a, const StartEntry& b) {
    return a.frame != b.frame ? a.frame < b.frame : a.cue < b.cue;
  });
  index.erase(std::unique(index.begin(), index.end(),
                          [](const StartEntry& a, const StartEntry& b) { return a.frame == b.frame; }),
              index.end());
  return index;
}

uint32_t FirstCueStartingOn(const std::vector<StartEntry>& index, uint32_t frame) {
  auto at = std::lower_bound(index.begin(), index.end(), frame,
                             [](const StartEntry& entry, uint32_t f) { return entry.frame < f; });
  return at != index.end() && at->frame == frame ? at->cue : 0;
}

}  // namespace zamo::subcheck
