// The schedule's start-frame index gives the overlay's own answer: on random
// tables, with many cues sharing a start frame and negative starts among
// them, every frame that starts a cue and a few that don't find the same cue
// as the overlay's search.
#include "tools/subcheck/start_index.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "overlay/src/cue_file.h"

using namespace zamo::overlay;

using namespace zamo::subcheck;

namespace {

TEST(StartIndex, FindsTheCueTheOverlaysSearchFinds) {
  std::mt19937 random(20261222);
  const uint32_t kTables = 200;
  for (uint32_t t = 0; t < kTables; ++t) {
    SCOPED_TRACE(t);
    const uint32_t count = random() % 300;
    // A narrow range of frames makes repeats common; a wide one adds
    // starts that compare as large unsigned values.
    const int32_t spread = t % 2 ? 40 : INT32_MAX;
    std::vector<Cue> entries(count + 1, Cue{0, 0, nullptr});
    char text[] = "x";
    for (uint32_t i = 1; i <= count; ++i) {
      int32_t start = static_cast<int32_t>(random() % uint32_t(spread));
      entries[i] = {random() % 8 == 0 ? -start : start, start + 10, text};
    }
    CueTable table = {entries.data(), count};
    std::vector<StartEntry> index = IndexStartFrames(&table);

    std::vector<uint32_t> frames = {0, 1, 0xFFFFFFFFu, 0x80000000u};
    for (uint32_t i = 1; i <= count; ++i) {
      frames.push_back(static_cast<uint32_t>(entries[i].start_frame));
      frames.push_back(static_cast<uint32_t>(entries[i].start_frame) + 1);
    }
    for (uint32_t frame : frames) ASSERT_EQ(FindCue(&table, frame), FirstCueStartingOn(index, frame)) << frame;
    for (size_t k = 1; k < index.size(); ++k) ASSERT_LT(index[k - 1].frame, index[k].frame);
  }
  EXPECT_TRUE(IndexStartFrames(nullptr).empty());
}

}  // namespace
