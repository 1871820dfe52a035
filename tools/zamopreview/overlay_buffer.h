// The overlay buffer: the software's buffer with the overlay drawing into
// it by its own copy call, and the cues it draws. It knows nothing of the
// movie's decoding: the frame's pixels are handed to it, and it paints them
// over what the overlay drew, as the video library does.
//
// The buffer starts all zero and persists from frame to frame, as the
// software's does. The schedule's state after a seek is that of a straight
// run: ReplayOverlay opens it anew and runs the copy calls of the frames
// before, without their frames.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "geometry.h"
#include "subtitle_input.h"
#include "tools/common/io/file_io.h"

namespace zamo::zamopreview {

struct OverlayBuffer;

// The overlay opened on a buffer of `geometry`, all zero, with the font
// `font` (empty: subfont.ttf in the working directory) and the cues `cues`,
// which must outlive the buffer or be replaced (SetOverlayCues). Null with
// one line naming the font or the subtitle file in `error`; null with
// `error` empty when the memory can't be had.
// The font is read through `io`, which must outlive the buffer.
OverlayBuffer* OpenOverlayBuffer(const PreviewGeometry& geometry, const std::string& font, const PreviewCues* cues,
                                 const FileIo& io, std::string& error);
// Releases it; null is allowed.
void CloseOverlayBuffer(OverlayBuffer* buffer);

// The overlay's copy call on the buffer for frame `frame`: it draws the
// frame's cue into the band, or clears it.
void DrawOverlay(OverlayBuffer* buffer, int64_t frame);
// The frame (the movie's width x height pixels of the buffer's format, rows
// packed) copied into its rectangle, clipped to the buffer: it covers what
// the overlay drew where they overlap.
void PaintMovieFrame(OverlayBuffer* buffer, const uint8_t* frame);
// The buffer's pixel at the movie's top left corner, with the buffer's
// pitch in `pitch`, when the movie's rectangle lies wholly inside the
// buffer: the frame can then be converted straight into it. Null when the
// buffer clips it.
uint8_t* MovieRectangleOf(OverlayBuffer* buffer, size_t& pitch);

// The overlay and the buffer as a straight run to the frame before `frame`
// leaves them. False with `error` when the overlay can't be opened again.
bool ReplayOverlay(OverlayBuffer* buffer, int64_t frame, std::string& error);
// The cues the buffer draws from now on, kept by it; the schedule stays as
// it is until ReopenOverlay or ReplayOverlay.
void SetOverlayCues(OverlayBuffer* buffer, PreviewCues cues);
// The overlay as an open leaves it, the buffer as it is.
bool ReopenOverlay(OverlayBuffer* buffer, std::string& error);

const uint8_t* OverlayBufferPixels(const OverlayBuffer* buffer);
const PreviewGeometry& OverlayBufferGeometry(const OverlayBuffer* buffer);

// The cue the overlay shows: its index in the cue table (1 to count; 0:
// none), its text as the file has it, its wrapped lines joined with "\n".
uint32_t OverlayBufferCue(const OverlayBuffer* buffer);
std::string OverlayBufferCueText(const OverlayBuffer* buffer);
std::string OverlayBufferCueLines(const OverlayBuffer* buffer);
// The cue table's size and its entries' frames.
uint32_t OverlayBufferCueCount(const OverlayBuffer* buffer);
bool OverlayBufferCueFrames(const OverlayBuffer* buffer, uint32_t index, int32_t& start, int32_t& end);
// The line of the subtitle file on which each cue begins: entry i for cue i
// (entry 0 unused), 0 where none is known.
std::vector<uint32_t> OverlayBufferCueFileLines(const OverlayBuffer* buffer);

}  // namespace zamo::zamopreview
