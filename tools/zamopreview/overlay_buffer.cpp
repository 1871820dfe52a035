// The overlay buffer: the overlay's state, the buffer, and the schedule's
// replay after a seek.
#include "overlay_buffer.h"

#include <string.h>

#include <algorithm>
#include <new>
#include <utility>

#include "overlay/overlay.h"
#include "tools/common/font/font_face.h"
#include "tools/common/io/file_platform.h"

namespace zamo::zamopreview {

namespace {

// 32-bit words of the movie record handed to the copy call: enough to hold
// the frame number's word.
const size_t kMovieRecordWords = kMovieFrameWordIndex + 1;

// Copies the frame (movie_width x movie_height pixels of the buffer's
// format, rows packed) into its rectangle of the buffer, clipped to it.
void PasteFrame(const PreviewGeometry& g, const uint8_t* frame, uint8_t* buffer) {
  const int64_t bytes_per_pixel = g.bits / 8;
  const int64_t left = std::max<int64_t>(0, g.movie_x), top = std::max<int64_t>(0, g.movie_y);
  const int64_t right = std::min<int64_t>(g.width, int64_t(g.movie_x) + g.movie_width);
  const int64_t bottom = std::min<int64_t>(g.height, int64_t(g.movie_y) + g.movie_height);
  if (right <= left || bottom <= top) return;
  const size_t row_bytes = size_t((right - left) * bytes_per_pixel);
  for (int64_t y = top; y < bottom; ++y) {
    const uint8_t* from = frame + ((y - g.movie_y) * int64_t(g.movie_width) + (left - g.movie_x)) * bytes_per_pixel;
    memcpy(buffer + y * int64_t(g.pitch) + left * bytes_per_pixel, from, row_bytes);
  }
}

}  // namespace

struct OverlayBuffer {
  overlay::OverlayState* overlay = nullptr;
  uint32_t movie_record[kMovieRecordWords];
  std::vector<uint8_t> pixels;
  PreviewGeometry geometry;
  // The subtitles as read at the open or the last reload: a seek replays
  // them without reading the file again.
  const PreviewCues* cues = nullptr;
  PreviewCues own_cues;  // what SetOverlayCues handed over
};

namespace {

// Replaces the state's cue table by `cues`' (none when the movie has no
// subtitle file). False when the table's memory can't be had.
bool PutCues(overlay::OverlayState& s, const PreviewCues& cues) {
  if (cues.absent) {
    overlay::FreeCueTable(overlay::OverlayTakeCues(s));
    return true;
  }
  return OverlayLoadPreviewCues(s, cues) != nullptr;
}

// The overlay as an open leaves it: font open, the cues, no layout.
bool OpenOverlay(OverlayBuffer* b, std::string& error) {
  overlay::OverlayOpen(*b->overlay, nullptr);
  if (!PutCues(*b->overlay, *b->cues)) {
    error = b->cues->path + ": not enough memory for its cues";
    return false;
  }
  const overlay::CueTable* cues = overlay::OverlayCues(*b->overlay);
  if (cues && cues->count > 0 && !overlay::OverlayFontFace(*b->overlay)) {
    FileIdentity identity;
    const bool missing = InspectPath(overlay::OverlayFontPath(*b->overlay), identity) == kPathMissing;
    error =
        std::string(overlay::OverlayFontPath(*b->overlay)) + (missing ? ": not found" : ": cannot be opened as a font");
    return false;
  }
  return true;
}

// The next frame after `frame` on which the overlay's schedule changes
// anything: the active cue stays until the first frame its end (compared
// as unsigned) is not above, and a cue starts only on the frame its start
// names. 0 when none comes.
uint32_t NextScheduleChange(const overlay::OverlayState& s, const std::vector<uint32_t>& starts, uint32_t frame) {
  const overlay::OverlayView view = overlay::ViewOverlay(s);
  if (view.cue) return std::max(frame + 1, static_cast<uint32_t>(view.cue->end_frame));
  const auto next = std::upper_bound(starts.begin(), starts.end(), frame);
  return next == starts.end() ? 0 : *next;
}

}  // namespace

OverlayBuffer* OpenOverlayBuffer(const PreviewGeometry& geometry, const std::string& font, const PreviewCues* cues,
                                 const FileIo& io, std::string& error) {
  error.clear();
  OverlayBuffer* b = new (std::nothrow) OverlayBuffer();
  if (b) b->overlay = overlay::OverlayCreate();
  if (!b || !b->overlay) {
    delete b;
    return nullptr;
  }
  memset(b->movie_record, 0, sizeof b->movie_record);
  b->geometry = geometry;
  b->cues = cues;
  b->pixels.assign(size_t(geometry.pitch) * geometry.height, 0);
  overlay::OverlayAttach(*b->overlay);
  bool ok = font.empty() || overlay::OverlaySetFontPath(*b->overlay, font.c_str());
  if (!ok) error = font + ": the font's path is too long for the overlay";
  if (ok) {
    overlay::OverlaySetFaceOpener(*b->overlay, OpenFontFace, const_cast<FileIo*>(&io));
    ok = OpenOverlay(b, error);
  }
  if (!ok) {
    CloseOverlayBuffer(b);
    return nullptr;
  }
  return b;
}

void CloseOverlayBuffer(OverlayBuffer* b) {
  if (!b) return;
  overlay::OverlayDestroy(b->overlay);
  delete b;
}

void DrawOverlay(OverlayBuffer* b, int64_t frame) {
  b->movie_record[kMovieFrameWordIndex] = static_cast<uint32_t>(frame);
  overlay::OverlayCopy(*b->overlay, b->movie_record, b->pixels.data(), b->geometry.pitch, b->geometry.height);
}

void PaintMovieFrame(OverlayBuffer* b, const uint8_t* frame) { PasteFrame(b->geometry, frame, b->pixels.data()); }

uint8_t* MovieRectangleOf(OverlayBuffer* b, size_t& pitch) {
  const PreviewGeometry& g = b->geometry;
  if (g.movie_x < 0 || g.movie_y < 0 || int64_t(g.movie_x) + g.movie_width > int64_t(g.width) ||
      int64_t(g.movie_y) + g.movie_height > int64_t(g.height))
    return nullptr;
  pitch = g.pitch;
  return b->pixels.data() + size_t(g.movie_y) * g.pitch + size_t(g.movie_x) * (g.bits / 8);
}

// Only the calls on which the schedule changes are made: on the others a
// straight run draws the same lines into the same pixels again. The
// overlay's drawing outside the movie's rectangle is then what the straight
// run left there (a cue is drawn from its start frame and cleared on its end
// frame); inside it, the frame paints over everything.
bool ReplayOverlay(OverlayBuffer* b, int64_t frame, std::string& error) {
  overlay::OverlayClose(*b->overlay);
  if (!OpenOverlay(b, error)) return false;
  std::fill(b->pixels.begin(), b->pixels.end(), 0);
  if (frame == 1) return true;
  std::vector<uint32_t> starts;
  if (const overlay::CueTable* cues = overlay::OverlayCues(*b->overlay))
    for (uint32_t i = 1; i <= cues->count; ++i) starts.push_back(static_cast<uint32_t>(cues->entries[i].start_frame));
  std::sort(starts.begin(), starts.end());
  uint32_t at = 1;
  DrawOverlay(b, at);
  for (;;) {
    const uint32_t next = NextScheduleChange(*b->overlay, starts, at);
    if (next == 0 || int64_t(next) >= frame) return true;
    at = next;
    DrawOverlay(b, at);
  }
}

void SetOverlayCues(OverlayBuffer* b, PreviewCues cues) {
  b->own_cues = std::move(cues);
  b->cues = &b->own_cues;
}

bool ReopenOverlay(OverlayBuffer* b, std::string& error) {
  overlay::OverlayClose(*b->overlay);
  return OpenOverlay(b, error);
}

const uint8_t* OverlayBufferPixels(const OverlayBuffer* b) { return b->pixels.data(); }
const PreviewGeometry& OverlayBufferGeometry(const OverlayBuffer* b) { return b->geometry; }

uint32_t OverlayBufferCue(const OverlayBuffer* b) { return overlay::ViewOverlay(*b->overlay).active_cue; }

std::string OverlayBufferCueText(const OverlayBuffer* b) {
  const overlay::OverlayView view = overlay::ViewOverlay(*b->overlay);
  return view.cue && view.cue->text ? view.cue->text : "";
}

std::string OverlayBufferCueLines(const OverlayBuffer* b) {
  const overlay::OverlayView view = overlay::ViewOverlay(*b->overlay);
  std::string joined;
  for (uint32_t i = 0; i < view.line_count; ++i) joined += (i ? "\n" : "") + std::string(view.lines[i]);
  return joined;
}

uint32_t OverlayBufferCueCount(const OverlayBuffer* b) {
  const overlay::CueTable* cues = overlay::OverlayCues(*b->overlay);
  return cues ? cues->count : 0;
}

bool OverlayBufferCueFrames(const OverlayBuffer* b, uint32_t index, int32_t& start, int32_t& end) {
  const overlay::CueTable* cues = overlay::OverlayCues(*b->overlay);
  if (!cues || index < 1 || index > cues->count) return false;
  start = cues->entries[index].start_frame;
  end = cues->entries[index].end_frame;
  return true;
}

std::vector<uint32_t> OverlayBufferCueFileLines(const OverlayBuffer* b) {
  std::vector<uint32_t> lines(1, 0);
  lines.insert(lines.end(), b->cues->cue_lines.begin(), b->cues->cue_lines.end());
  return lines;
}

}  // namespace zamo::zamopreview
