// The simulated movie and what the schedule does with each cue.
//
// The schedule is the overlay's own, called only on the frames where it can
// change anything: frame 1, the start frames while no cue shows, and the end
// frame of the cue that shows. On every other frame the overlay finds nothing
// new (no cue starts on it, or the active cue's end is still above it), so
// skipping them changes nothing, and a cue that lasts two billion frames
// costs one step. Drawing the same lines again writes the same pixels, so
// drawing once when a cue starts leaves the destination as the overlay
// leaves it on that cue's first frame.
#include <algorithm>
#include <string>
#include <vector>

#include "check_steps.h"
#include "overlay/overlay.h"
#include "png_output.h"
#include "timing.h"
#include "tools/common/text/string_format.h"

namespace zamo::subcheck {

namespace {

std::string DestinationPngName(const CueReport& cue) {
  return StringFormat("cue-%04u-frame-%d.png", cue.index, cue.start_frame);
}

// Records the cue that became active on `frame`, and writes its PNG.
bool RecordActivation(const SubcheckOptions& options, overlay::OverlayState& s, uint32_t frame, uint8_t* destination,
                      std::vector<CueReport>& cues, std::vector<Activation>* activations, std::string* error) {
  const uint32_t active_cue = overlay::ViewOverlay(s).active_cue;
  CueReport& cue = cues[active_cue - 1];
  activations->push_back({active_cue, frame, 0, false});
  cue.shown = true;
  if (options.png_dir.empty()) return true;
  // A copy call without a handle leaves the schedule alone and draws the lines.
  if (frame != kFirstFrame) overlay::OverlayCopy(s, nullptr, destination, options.pitch, options.height);
  // Every file of the run is an input, not only the one checked: a picture
  // of this file must not take the place of one still to be checked.
  const std::string png = options.png_dir + "/" + DestinationPngName(cue);
  return WriteDestinationPng(*options.io, png, *overlay::ViewOverlay(s).layout, destination, options.pitch,
                             options.files, *error);
}

// The activation that shows on `frame`, from those in frame order.
const Activation* ShowingOn(const std::vector<Activation>& activations, uint32_t frame) {
  auto after = std::upper_bound(activations.begin(), activations.end(), frame,
                                [](uint32_t f, const Activation& a) { return f < a.first; });
  if (after == activations.begin()) return nullptr;
  const Activation& a = *(after - 1);
  return frame <= a.last ? &a : nullptr;
}

void CheckHidden(const std::vector<CueReport>& cues, const std::vector<Activation>& activations, const CueReport& cue,
                 double fps, std::vector<Finding>* findings) {
  const Activation* showing = ShowingOn(activations, uint32_t(cue.start_frame));
  if (!showing) return;
  const uint32_t i = cue.index;
  const CueReport& other = cues[showing->cue - 1];
  if (showing->to_movie_end) {
    findings->push_back({kFindingHiddenByActiveCue, cue.line, i,
                         StringFormat("cue %u is never shown: on its start %s cue %u (line %u) is showing, "
                                      "and that one doesn't end before the movie does; end cue %u on frame %d "
                                      "at the latest",
                                      i, FrameWithTime(cue.start_frame, fps).c_str(), other.index, other.line,
                                      other.index, cue.start_frame)});
  } else {
    findings->push_back(
        {kFindingHiddenByActiveCue, cue.line, i,
         StringFormat("cue %u is never shown: on its start %s cue %u (line %u) is showing, "
                      "until %s; start this one on frame %u or later, or end cue %u on "
                      "frame %d at the latest",
                      i, FrameWithTime(cue.start_frame, fps).c_str(), other.index, other.line,
                      FrameWithTime(showing->last, fps).c_str(), showing->last + 1, other.index, cue.start_frame)});
  }
}

void CheckEnd(const CueReport& cue, double fps, std::vector<Finding>* findings) {
  const uint32_t i = cue.index;
  if (cue.end_frame < 0) {
    findings->push_back({kFindingEndNotAfterStart, cue.line, i,
                         StringFormat("cue %u has the end frame %d, which the overlay reads as a frame beyond "
                                      "every movie's end: once shown it stays until the movie ends, and no later "
                                      "cue is shown; give it an end frame after its start frame %d",
                                      i, cue.end_frame, cue.start_frame)});
  } else if (cue.end_frame <= cue.start_frame) {
    findings->push_back({kFindingEndNotAfterStart, cue.line, i,
                         StringFormat("cue %u ends on frame %d, not after its start frame %d, so it is drawn on "
                                      "%s only; give it an end frame after its start (the end frame is the "
                                      "first frame without it)",
                                      i, cue.end_frame, cue.start_frame, FrameWithTime(cue.start_frame, fps).c_str())});
  }
}

}  // namespace

bool PlayMovie(const SubcheckOptions& options, const std::vector<StartEntry>& starts, overlay::OverlayState& s,
               uint8_t* destination, std::vector<CueReport>& cues, std::vector<Activation>* activations,
               std::string* error) {
  uint32_t handle_words[kMovieFrameWordIndex + 1] = {};
  MovieHandle handle = handle_words;
  size_t next_start = 0;

  uint32_t frame = kFirstFrame;
  handle_words[kMovieFrameWordIndex] = frame;
  // The first copy call lays out and blanks the destination, then schedules and draws.
  overlay::OverlayCopy(s, handle, destination, options.pitch, options.height);
  for (;;) {
    if (!activations->empty() && activations->back().last == 0) activations->back().last = frame - 1;
    const overlay::OverlayView view = overlay::ViewOverlay(s);
    if (view.active_cue && !RecordActivation(options, s, frame, destination, cues, activations, error)) return false;

    uint64_t next;
    if (view.active_cue) {
      // The active cue stays while its end frame, unsigned, is above the frame.
      uint32_t end = static_cast<uint32_t>(view.cue->end_frame);
      next = std::max<uint64_t>(uint64_t(frame) + 1, end);
      if (next > kLastFrame) {
        activations->back().last = kLastFrame;
        activations->back().to_movie_end = true;
        break;
      }
    } else {
      while (next_start < starts.size() && starts[next_start].frame <= frame) ++next_start;
      if (next_start == starts.size() || starts[next_start].frame > kLastFrame) break;
      next = starts[next_start].frame;
    }
    frame = static_cast<uint32_t>(next);
    // Every frame stepped to is one where the active cue, if any, has ended,
    // so the overlay's schedule looks the frame up: here in the index.
    overlay::ActivateCue(s, FirstCueStartingOn(starts, frame));
  }
  for (const Activation& a : *activations) {
    cues[a.cue - 1].last_frame = a.last;
    cues[a.cue - 1].to_movie_end = a.to_movie_end;
  }
  return true;
}

void CheckSchedule(const std::vector<CueReport>& cues, const std::vector<Activation>& activations,
                   const std::vector<StartEntry>& starts, const CueReport& cue, double fps,
                   std::vector<Finding>* findings) {
  const uint32_t i = cue.index;
  if (cue.start_frame < int32_t(kFirstFrame)) {
    findings->push_back({kFindingBeforeFirstFrame, cue.line, i,
                         StringFormat("cue %u is never shown: it starts on frame %d, and a movie's first frame is "
                                      "1; start it on frame 1 or later",
                                      i, cue.start_frame)});
    return;
  }
  const uint32_t first_of_start = FirstCueStartingOn(starts, uint32_t(cue.start_frame));
  if (!cue.shown && first_of_start != i) {
    const CueReport& first = cues[first_of_start - 1];
    findings->push_back({kFindingSameStartFrame, cue.line, i,
                         StringFormat("cue %u is never shown: cue %u (line %u) starts on the same %s, and "
                                      "only the first cue of a frame is ever found; give this one a later start "
                                      "frame, or join the two texts in one cue",
                                      i, first.index, first.line, FrameWithTime(cue.start_frame, fps).c_str())});
  } else if (!cue.shown) {
    CheckHidden(cues, activations, cue, fps, findings);
  }
  // A frame-rate line gets its own finding, which says to delete it.
  if (cue.start_frame == int32_t(kFirstFrame) && IsFrameRateText(cue.text)) return;
  CheckEnd(cue, fps, findings);
}

}  // namespace zamo::subcheck
