// The vendor video library's interface, as far as this library relies on it.
//
// Every one of its 41 functions is a standard-call function of 32-bit argument
// words with a 32-bit result. They are listed exactly once, below, as
// (name, argument words); the declarations here, the forwarders in exports.cpp,
// the export list of the DLL and the export-table test are all generated from
// these two lists. Keep each entry on a line of its own in the form
// `X(Name, words)`: the build reads them with a regular expression.
//
// Glossary
//   word         one argument or result: 32 bits on the shipping platform
//                (pointer-sized on the host build, so a test can pass pointers)
//   intercepted  an export that does subtitle work around its call (lifecycle.cpp)
//   forwarded    an export that only hands its words on (exports.cpp)
#pragma once

#include <stdint.h>

#define VIDEO_LIBRARY_INTERCEPTED(X) \
  X(Close, 1) \
  X(CopyToBuffer, 7) \
  X(Open, 2)

#define VIDEO_LIBRARY_FORWARDED(X) \
  X(BufferBlit, 3) \
  X(BufferCheckWinPos, 3) \
  X(BufferClose, 1) \
  X(BufferGetError, 0) \
  X(BufferLock, 1) \
  X(BufferOpen, 4) \
  X(BufferSetHWND, 2) \
  X(BufferSetOffset, 3) \
  X(BufferSetResolution, 3) \
  X(BufferSetScale, 3) \
  X(BufferUnlock, 1) \
  X(CheckCursor, 5) \
  X(DDSurfaceType, 1) \
  X(DoFrame, 1) \
  X(GetError, 0) \
  X(GetKeyFrame, 3) \
  X(GetRealtime, 3) \
  X(GetRects, 2) \
  X(GetSummary, 2) \
  X(GetTrackID, 2) \
  X(GetTrackType, 2) \
  X(Goto, 3) \
  X(IsSoftwareCursor, 2) \
  X(LogoAddress, 0) \
  X(NextFrame, 1) \
  X(OpenMiles, 1) \
  X(Pause, 2) \
  X(RestoreCursor, 1) \
  X(Service, 1) \
  X(SetError, 1) \
  X(SetFrameRate, 2) \
  X(SetIOSize, 1) \
  X(SetPan, 2) \
  X(SetSimulate, 1) \
  X(SetSoundSystem, 2) \
  X(SetSoundTrack, 1) \
  X(SetVolume, 2) \
  X(Wait, 1)

#define VIDEO_LIBRARY_FUNCTIONS(X) \
  VIDEO_LIBRARY_INTERCEPTED(X) \
  VIDEO_LIBRARY_FORWARDED(X)

typedef uintptr_t VideoWord;

#ifdef _WIN32
#define VIDEO_CALL __stdcall
#else
#define VIDEO_CALL
#endif

// Parameter and argument lists of n words, for generating functions from the list.
#define VIDEO_PARAMS_0 void
#define VIDEO_PARAMS_1 VideoWord a1
#define VIDEO_PARAMS_2 VIDEO_PARAMS_1, VideoWord a2
#define VIDEO_PARAMS_3 VIDEO_PARAMS_2, VideoWord a3
#define VIDEO_PARAMS_4 VIDEO_PARAMS_3, VideoWord a4
#define VIDEO_PARAMS_5 VIDEO_PARAMS_4, VideoWord a5
#define VIDEO_PARAMS_6 VIDEO_PARAMS_5, VideoWord a6
#define VIDEO_PARAMS_7 VIDEO_PARAMS_6, VideoWord a7
#define VIDEO_ARGS_0
#define VIDEO_ARGS_1 a1
#define VIDEO_ARGS_2 VIDEO_ARGS_1, a2
#define VIDEO_ARGS_3 VIDEO_ARGS_2, a3
#define VIDEO_ARGS_4 VIDEO_ARGS_3, a4
#define VIDEO_ARGS_5 VIDEO_ARGS_4, a5
#define VIDEO_ARGS_6 VIDEO_ARGS_5, a6
#define VIDEO_ARGS_7 VIDEO_ARGS_6, a7

// The imports: `BinkOpen` here is `_BinkOpen@8` in the shipping build's import table.
#define VIDEO_DECLARE_IMPORT(name, words) \
  extern "C" VideoWord VIDEO_CALL Bink##name(VIDEO_PARAMS_##words);
VIDEO_LIBRARY_FUNCTIONS(VIDEO_DECLARE_IMPORT)
#undef VIDEO_DECLARE_IMPORT

// The exports: `ZamoOpen` here is `_ZamoOpen@8` in the DLL's export table.
#define VIDEO_DECLARE_EXPORT(name, words) \
  extern "C" VideoWord VIDEO_CALL Zamo##name(VIDEO_PARAMS_##words);
VIDEO_LIBRARY_FUNCTIONS(VIDEO_DECLARE_EXPORT)
#undef VIDEO_DECLARE_EXPORT

#define VIDEO_COUNT_ONE(name, words) +1
enum { kVideoFunctionCount = 0 VIDEO_LIBRARY_FUNCTIONS(VIDEO_COUNT_ONE) };
#undef VIDEO_COUNT_ONE
static_assert(kVideoFunctionCount == 41, "the video library has 41 functions");

// A forwarder without arguments hands control straight to its target, so the
// target returns to the software itself. On the shipping platform this is a
// jump through the import slot; the host build has no import slots, so it
// calls and returns, which has the same effect.
#ifdef _WIN32
#define VIDEO_DIRECT_HANDOVER(name)                                  \
  __asm__(".text\n"                                                  \
          ".globl _Zamo" #name "@0\n"                                \
          ".def _Zamo" #name "@0; .scl 2; .type 32; .endef\n"        \
          "_Zamo" #name "@0:\n"                                      \
          "  jmp *__imp__Bink" #name "@0\n");
#else
#define VIDEO_DIRECT_HANDOVER(name) \
  extern "C" VideoWord Zamo##name(void) { return Bink##name(); }
#endif

// MovieHandle: the video library's record of an open movie. Only its fifth
// 32-bit word, the number of the frame being copied, is ever read.
typedef void* MovieHandle;
enum { kMovieFrameWordIndex = 4 };

inline uint32_t MovieFrameNumber(MovieHandle handle) {
  return static_cast<const uint32_t*>(handle)[kMovieFrameWordIndex];
}
