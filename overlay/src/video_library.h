// The DLL's side of the video library's interface, whose one list of
// functions is the front's (overlay.h): the declarations of the imports and
// of the exports generated from it, and the handle's frame word.
#pragma once

#include <stdint.h>

#include "overlay/overlay.h"

// The imports: `BinkOpen` here is `_BinkOpen@8` in the shipping build's import table.
#define VIDEO_DECLARE_IMPORT(name, words) extern "C" VideoWord VIDEO_CALL Bink##name(VIDEO_PARAMS_##words);
VIDEO_LIBRARY_FUNCTIONS(VIDEO_DECLARE_IMPORT)
#undef VIDEO_DECLARE_IMPORT

// The exports: `ZamoOpen` here is `_ZamoOpen@8` in the DLL's export table.
#define VIDEO_DECLARE_EXPORT(name, words) extern "C" VideoWord VIDEO_CALL Zamo##name(VIDEO_PARAMS_##words);
VIDEO_LIBRARY_FUNCTIONS(VIDEO_DECLARE_EXPORT)
#undef VIDEO_DECLARE_EXPORT

// A forwarder without arguments hands control straight to its target, so the
// target returns to the software itself. On the shipping platform this is a
// jump through the import slot; the host build has no import slots, so it
// calls and returns, which has the same effect.
#ifdef _WIN32
#define VIDEO_DIRECT_HANDOVER(name) \
  __asm__( \
      ".text\n" \
      ".globl _Zamo" #name \
      "@0\n" \
      ".def _Zamo" #name \
      "@0; .scl 2; .type 32; .endef\n" \
      "_Zamo" #name \
      "@0:\n" \
      "  jmp *__imp__Bink" #name "@0\n");
#else
#define VIDEO_DIRECT_HANDOVER(name) \
  extern "C" VideoWord Zamo##name(void) { return Bink##name(); }
#endif

inline uint32_t MovieFrameNumber(MovieHandle handle) {
  return static_cast<const uint32_t*>(handle)[kMovieFrameWordIndex];
}
