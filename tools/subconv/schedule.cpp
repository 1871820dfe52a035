// Stage 3, schedule: cues the overlay can find, in the order it needs.
#include <algorithm>

#include "subconv_internal.h"

namespace zamo::subconv {
namespace {

const int64_t kFirstFrame = 1;
const int64_t kMaxFrame = INT32_MAX;  // the overlay's frames are signed 32-bit

long long Number(int64_t frame) { return static_cast<long long>(frame); }

// Keeps a cue on frames the overlay has: from frame 1 on, at least one frame
// long. False: the cue is dropped.
bool FitFrames(WorkCue& cue, Report& report) {
  if (cue.start < kFirstFrame) {
    if (cue.end <= kFirstFrame) {
      Change(report, kCueDropped, cue.line, "cue from frame %lld to %lld dropped: it ends before the overlay's frame 1",
             Number(cue.start), Number(cue.end));
      return false;
    }
    Change(report, kStartMoved, cue.line, "starts on frame 1, the overlay's first (was %lld)", Number(cue.start));
    cue.start = kFirstFrame;
  }
  if (cue.start >= kMaxFrame) {
    Change(report, kCueDropped, cue.line, "cue dropped: it starts on or beyond frame %lld, the overlay's last",
           Number(kMaxFrame));
    return false;
  }
  if (cue.end > kMaxFrame) {
    Change(report, kEndMoved, cue.line, "ends on frame %lld, the overlay's last", Number(kMaxFrame));
    cue.end = kMaxFrame;
  }
  if (cue.end <= cue.start) {
    Change(report, kEndMoved, cue.line, "ends on frame %lld, to show on one frame at least (was %lld)",
           Number(cue.start + 1), Number(cue.end));
    cue.end = cue.start + 1;
  }
  return true;
}

void FitAllFrames(CueList& list, Report& report) {
  std::deque<WorkCue>& cues = list.cues;
  cues.erase(std::remove_if(cues.begin(), cues.end(), [&report](WorkCue& cue) { return !FitFrames(cue, report); }),
             cues.end());
}

// In file order: a cue that starts before one above it moves ahead of it.
void SortByStart(CueList& list, Report& report) {
  std::deque<WorkCue>& cues = list.cues;
  const WorkCue* latest = nullptr;  // the latest-starting cue above
  bool sorted = true;
  for (const WorkCue& cue : cues) {
    if (latest && cue.start < latest->start) {
      Change(report, kCueSorted, cue.line, "starts before the cue of line %u; moved ahead of it", latest->line);
      sorted = false;
    } else {
      latest = &cue;
    }
  }
  if (!sorted)
    std::stable_sort(cues.begin(), cues.end(), [](const WorkCue& a, const WorkCue& b) { return a.start < b.start; });
}

// The overlay finds only the first cue of a start frame: the others join it.
void JoinSameStarts(CueList& list, Report& report) {
  WorkCue* into = nullptr;
  for (WorkCue& cue : list.cues) {
    if (into && into->start == cue.start) {
      Change(report, kCueJoined, cue.line, "starts on frame %lld like the cue of line %u; joined to it",
             Number(cue.start), into->line);
      into->end = std::max(into->end, cue.end);
      cue.joined = true;
    } else {
      into = &cue;
    }
  }
}

// While a cue shows, the overlay looks for no other; ending it where the next
// starts lets that one be found.
void EndAtNextStart(CueList& list, Report& report) {
  WorkCue* before = nullptr;
  for (WorkCue& cue : list.cues) {
    if (cue.joined) continue;
    if (before && before->end > cue.start) {
      Change(report, kEndShortened, before->line, "ends on frame %lld, where the cue of line %u starts (was %lld)",
             Number(cue.start), cue.line, Number(before->end));
      before->end = cue.start;
    }
    before = &cue;
  }
}

}  // namespace

void Schedule(CueList& list, Report& report) {
  FitAllFrames(list, report);
  SortByStart(list, report);
  JoinSameStarts(list, report);
  EndAtNextStart(list, report);
}

}  // namespace zamo::subconv
