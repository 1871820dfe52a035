// The movie lifecycle: the font path, and what open, copy and close do
// around their call of the video library. The frame hook,
// OverlayCopy, reads in the order of one copy call: layout check, band
// pointer, cue schedule, draw; the export then forwards.
#include "lifecycle.h"

#include <string.h>

#include "cue_file.h"
#include "draw.h"
#include "layout.h"
#include "platform.h"
#include "video_library.h"
#include "wrap.h"

namespace zamo::overlay {

namespace {

const char kFontFileName[] = "subfont.ttf";
const FT_Long kFontFaceIndex = 0;

void ReleaseFont(FontContext& font) {
  if (font.face) FT_Done_Face(font.face);
  if (font.library) FT_Done_FreeType(font.library);
  font.face = nullptr;
  font.slot = nullptr;
  font.library = nullptr;
}

// The face of the font path, by the state's own open when it has one;
// nonzero when there is none.
FT_Error OpenFace(FontContext& font) {
  if (!font.library || !font.font_path[0]) return FT_Err_Cannot_Open_Resource;
  if (font.open_face) return font.open_face(font.open_face_context, font.library, font.font_path, &font.face);
  return FT_New_Face(font.library, font.font_path, kFontFaceIndex, &font.face);
}

void ReleaseCueTable(OverlayState& s) {
  FreeCueTable(s.cues);
  s.cues = nullptr;
  s.active_cue = 0;
}

// Bytes from the band pointer on that lie inside this call's destination.
uint64_t BandBytesInDestination(const OverlayLayout& layout) {
  if (layout.band_offset >= layout.destination_bytes) return 0;
  return layout.destination_bytes - layout.band_offset;
}

void EmptyLines(OverlayState& s) {
  if (s.lines)
    for (char* line : s.lines->lines) line[0] = '\0';
}

// Sets to 0 what the cue that started last may have drawn into this call's
// destination: its band extent from the band pointer on, then its glyph box
// row by row. Nothing outside the destination is written.
void ClearCueRegion(OverlayState& s) {
  OverlayLayout& layout = s.layout;
  if (!layout.destination || !layout.band_pointer) return;
  uint64_t clear = layout.band_extent;
  const uint64_t available = BandBytesInDestination(layout);
  if (clear > available) clear = available;
  if (clear) memset(layout.band_pointer, 0, static_cast<size_t>(clear));

  const GlyphBox& box = s.glyph_box;
  const uint64_t row_bytes = uint64_t(layout.width) * layout.bytes_per_pixel;
  for (uint64_t row = box.first_row; row < box.end_row; ++row) {
    const uint64_t first = row * row_bytes + uint64_t(box.first_column) * layout.bytes_per_pixel;
    if (first >= layout.destination_bytes) break;
    uint64_t bytes = uint64_t(box.end_column - box.first_column) * layout.bytes_per_pixel;
    if (bytes > layout.destination_bytes - first) bytes = layout.destination_bytes - first;
    memset(layout.destination + first, 0, static_cast<size_t>(bytes));
  }
}

}  // namespace

void BuildFontPath(FontContext& font) {
  char directory[kFontPathBytes];
  font.font_path[0] = '\0';
  if (!PlatformCurrentDirectory(directory, sizeof directory)) return;
  // A path cut to fit could name another file: rather no font at all.
  size_t length = strlen(directory) + strlen(kPlatformPathSeparator) + strlen(kFontFileName);
  if (length >= kFontPathBytes) return;
  strcpy(font.font_path, directory);
  strcat(font.font_path, kPlatformPathSeparator);
  strcat(font.font_path, kFontFileName);
}

void OverlayAttach(OverlayState& s) { BuildFontPath(s.font); }

void MakeSubtitlePath(const char* movie_path, char out[kSubtitlePathBytes]) {
  size_t length = 0;
  while (length < kSubtitlePathBytes - 1 && movie_path[length]) {
    out[length] = movie_path[length];
    ++length;
  }
  out[length] = '\0';
  if (length) out[length - 1] = 's';
}

void OverlayOpen(OverlayState& s, const char* movie_path) {
  // The new movie's first copy lays out for its own destination.
  ResetLayout(s);

  ReleaseCueTable(s);
  if (movie_path && movie_path[0]) {
    char subtitle_path[kSubtitlePathBytes];
    MakeSubtitlePath(movie_path, subtitle_path);
    s.cues = LoadCueFile(subtitle_path);
    s.active_cue = 0;
  }

  // A second open without a close still holds the earlier font.
  ReleaseFont(s.font);
  // The face reads the file until the close. The host's FreeType maps it into
  // memory, so truncating subfont.ttf while a movie is open makes the next
  // draw fault (SIGBUS) in the host build; the shipping platform refuses to
  // truncate a file that is open, so the DLL is not affected.
  if (FT_Init_FreeType(&s.font.library) != 0) s.font.library = nullptr;
  if (OpenFace(s.font) == 0) {
    s.font.slot = s.font.face->glyph;
  } else {
    s.font.face = nullptr;
  }
}

void OverlayCopy(OverlayState& s, MovieHandle handle, uint8_t* destination, uint32_t pitch, uint32_t height) {
  // Without a destination there is nothing to lay out or draw into.
  if (!destination) return;
  OverlayLayout& layout = s.layout;
  if (!layout.ready) ComputeLayout(s, destination, pitch, height);

  layout.destination = destination;
  layout.destination_bytes = uint64_t(pitch) * height;
  layout.band_pointer = destination + layout.band_offset;

  if (handle) UpdateActiveCue(s, handle);
  DrawLines(s);
}

void UpdateActiveCue(OverlayState& s, MovieHandle handle) {
  if (!s.cues) return;
  const uint32_t frame = MovieFrameNumber(handle);
  if (s.active_cue && static_cast<uint32_t>(s.cues->entries[s.active_cue].end_frame) > frame) return;

  const uint32_t found = FindCue(s.cues, frame);
  // Idle, and nothing starts: the lines are empty already (only a cue that
  // starts fills them), and nothing ended, so this call writes nothing.
  if (!found && !s.active_cue) return;
  ActivateCue(s, found);
}

void ActivateCue(OverlayState& s, uint32_t index) {
  const bool ending = s.active_cue && !index;
  s.active_cue = index;
  OverlayLayout& layout = s.layout;
  if (s.active_cue) {
    uint32_t lines = WrapCueText(s);
    // Erase what the previously started cue drew, within this destination.
    ClearCueRegion(s);
    s.glyph_box = GlyphBox{};
    layout.band_extent =
        lines * (uint32_t(layout.font_pixel_size) + layout.line_gap) * layout.width * layout.bytes_per_pixel;
    return;
  }
  EmptyLines(s);
  // The ended cue leaves the screen on its end frame. Its region is kept, so
  // that the next start clears it again in its own destination: a software
  // that alternates two buffers gets the clear in both.
  if (ending) ClearCueRegion(s);
}

void ForgetActiveCue(OverlayState& s) {
  s.active_cue = 0;
  EmptyLines(s);
}

void OverlayClose(OverlayState& s) {
  ReleaseCueTable(s);
  // The destination belongs to the software again: nothing may write into it.
  ResetLayout(s);
  ReleaseFont(s.font);
}

OverlayView ViewOverlay(const OverlayState& s) {
  OverlayView view = {};
  view.layout = &s.layout;
  if (s.cues && s.active_cue) {
    view.active_cue = s.active_cue;
    view.cue = &s.cues->entries[s.active_cue];
  }
  if (s.lines) {
    for (const char* line : s.lines->lines) {
      if (line[0] == '\0') break;
      view.lines[view.line_count++] = line;
    }
  }
  return view;
}

}  // namespace zamo::overlay
