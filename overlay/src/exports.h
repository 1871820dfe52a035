// The exports' process-wide record, as far as anything outside the exports
// may reach it: tests of the exports read it, as the DLL's behaviour shows in
// it, and start each case from a freshly loaded library. Defined only in the
// tests' build of the exports (zamo_exports), never in the shipped DLL.
#pragma once

#include "overlay_state.h"

namespace zamo::overlay {

// The record the exports work on. Read-only; valid for the life of the process.
const OverlayState& ExportedOverlay();

// Releases what the record holds and makes it all zero, as in a library just
// loaded and not yet attached (OverlayProcessAttach then fixes its font path).
void ResetExportedOverlay();

}  // namespace zamo::overlay
