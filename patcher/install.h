// What an installation of the overlay is made of, as the patcher and
// zamocheck both see it: the files beside the software, and how a name is
// joined to the software's directory. Plain C-style, no exceptions, nothing
// else of the patcher, so that every program that looks at an installation
// can link it.
#pragma once

#include <stddef.h>

namespace zamo::patcher {

// The video library, which the unpatched software imports.
extern const char kVideoLibraryFile[];
// The overlay, which the patched software imports in its place and which
// imports the video library.
extern const char kOverlayLibraryFile[];
// FreeType, which the overlay imports.
extern const char kFreetypeLibraryFile[];

// The files the patched software needs beside it, in the order the patcher
// checks them.
constexpr size_t kCompanionFileCount = 3;
extern const char* const kCompanionFiles[kCompanionFileCount];

// Size of a joined path's buffer, its terminator included.
constexpr size_t kPathBufferBytes = 512;

// Forms "directory/name" in `path` (kPathBufferBytes). Returns false when it
// doesn't fit; `path` then holds as much of it as fits, for showing, never
// for opening.
bool JoinPath(char* path, const char* directory, const char* name);

}  // namespace zamo::patcher
