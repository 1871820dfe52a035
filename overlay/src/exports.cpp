// The export surface: the three intercepting exports, which do the subtitle
// work around their one call of the video library, and the 38 forwarders,
// generated from the one list of functions in overlay.h. The process-wide
// record they work on is private to this file. The intercepting exports also
// tell the recording (recording.h) what they saw, which in the product's
// DLL does nothing.
#include "exports.h"

#include "overlay/overlay.h"
#include "platform.h"
#include "recording.h"
#include "video_library.h"

using namespace zamo::overlay;

namespace {

OverlayState g_overlay;

}  // namespace

void zamo::overlay::OverlayProcessAttach() { OverlayAttach(g_overlay); }

// Only the tests' build of the exports reaches into the record; the shipped
// DLL carries no way in.
#ifdef ZAMO_EXPORTS_TEST_HOOKS
const OverlayState& zamo::overlay::ExportedOverlay() { return g_overlay; }

void zamo::overlay::ResetExportedOverlay() {
  OverlayClose(g_overlay);
  g_overlay = OverlayState{};
}
#endif

VideoWord VIDEO_CALL ZamoOpen(VideoWord path, VideoWord flags) {
  VideoWord movie = BinkOpen(path, flags);
  // The subtitle work runs whatever the open returned.
  OverlayOpen(g_overlay, reinterpret_cast<const char*>(path));
  RecordOpen(g_overlay, reinterpret_cast<const char*>(path), movie != 0);
  return movie;
}

VideoWord VIDEO_CALL ZamoCopyToBuffer(VideoWord handle, VideoWord destination, VideoWord pitch, VideoWord height,
                                      VideoWord x, VideoWord y, VideoWord flags) {
  // The band is drawn first; the video library then paints its own rectangle.
  OverlayCopy(g_overlay, reinterpret_cast<MovieHandle>(handle), reinterpret_cast<uint8_t*>(destination),
              static_cast<uint32_t>(pitch), static_cast<uint32_t>(height));
  VideoWord result = BinkCopyToBuffer(handle, destination, pitch, height, x, y, flags);
  RecordCopy(g_overlay, reinterpret_cast<MovieHandle>(handle), reinterpret_cast<const void*>(destination),
             static_cast<uint32_t>(pitch), static_cast<uint32_t>(height), static_cast<uint32_t>(x),
             static_cast<uint32_t>(y), static_cast<uint32_t>(flags));
  return result;
}

VideoWord VIDEO_CALL ZamoClose(VideoWord handle) {
  RecordClose();
  OverlayClose(g_overlay);
  return BinkClose(handle);
}

// A forwarder passes its words on unchanged and returns what it got back.
#define ZAMO_FORWARD_WORDS(name, words) \
  VideoWord VIDEO_CALL Zamo##name(VIDEO_PARAMS_##words) { return Bink##name(VIDEO_ARGS_##words); }
#define ZAMO_FORWARD_0(name, words) VIDEO_DIRECT_HANDOVER(name)
#define ZAMO_FORWARD_1 ZAMO_FORWARD_WORDS
#define ZAMO_FORWARD_2 ZAMO_FORWARD_WORDS
#define ZAMO_FORWARD_3 ZAMO_FORWARD_WORDS
#define ZAMO_FORWARD_4 ZAMO_FORWARD_WORDS
#define ZAMO_FORWARD_5 ZAMO_FORWARD_WORDS
#define ZAMO_FORWARD_6 ZAMO_FORWARD_WORDS
#define ZAMO_FORWARD_7 ZAMO_FORWARD_WORDS
#define ZAMO_FORWARD(name, words) ZAMO_FORWARD_##words(name, words)
VIDEO_LIBRARY_FORWARDED(ZAMO_FORWARD)
