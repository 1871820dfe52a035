// The front's calls that only a tool, a test or a benchmark makes: a state of
// the caller's own, its font, its cue table and its layout reached through
// calls instead of fields. The DLL references none of them, so none of this
// file's code is linked into it (the DLL's objects come from the static
// library one file at a time, as their symbols are needed).
#include <stdlib.h>
#include <string.h>

#include "cue_file.h"
#include "layout.h"
#include "lifecycle.h"
#include "overlay/overlay.h"
#include "overlay_state.h"

namespace zamo::overlay {

OverlayState* OverlayCreate() {
  // All zero, as the process-wide record is before the library's attach.
  return static_cast<OverlayState*>(calloc(1, sizeof(OverlayState)));
}

void OverlayDestroy(OverlayState* s) {
  if (!s) return;
  OverlayClose(*s);
  free(s);
}

bool OverlaySetFontPath(OverlayState& s, const char* path) {
  if (!path || strlen(path) >= kFontPathBytes) return false;
  strcpy(s.font.font_path, path);
  return true;
}

const char* OverlayFontPath(const OverlayState& s) { return s.font.font_path; }

void OverlaySetFaceOpener(OverlayState& s, OverlayFaceOpener open, void* context) {
  s.font.open_face = open;
  s.font.open_face_context = context;
}

FT_Face OverlayFontFace(const OverlayState& s) { return s.font.face; }

const CueTable* OverlayLoadCues(OverlayState& s, const char* path, const CueFileIo* io) {
  FreeCueTable(s.cues);
  s.cues = LoadCueFile(path, io);
  ForgetActiveCue(s);
  return s.cues;
}

const CueTable* OverlayCues(const OverlayState& s) { return s.cues; }

CueTable* OverlayTakeCues(OverlayState& s) {
  CueTable* table = s.cues;
  s.cues = nullptr;
  ForgetActiveCue(s);
  return table;
}

OverlayLayout OverlayLayoutFor(uint32_t pitch, uint32_t height) {
  OverlayState scratch = {};
  ComputeLayout(scratch, nullptr, pitch, height);
  const OverlayLayout layout = scratch.layout;
  ReleaseLineSet(scratch);
  return layout;
}

void OverlayRelayout(OverlayState& s, uint8_t* destination, uint32_t pitch, uint32_t height) {
  ResetLayout(s);
  ComputeLayout(s, destination, pitch, height);
}

}  // namespace zamo::overlay
