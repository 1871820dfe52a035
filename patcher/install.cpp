// The files of an installation and the joining of their paths.
#include "install.h"

#include <stdio.h>

namespace zamo::patcher {

const char kVideoLibraryFile[] = "binkw32.dll";
const char kOverlayLibraryFile[] = "zamow32.dll";
const char kFreetypeLibraryFile[] = "freetype6.dll";

const char* const kCompanionFiles[kCompanionFileCount] = {kVideoLibraryFile, kOverlayLibraryFile, kFreetypeLibraryFile};

bool JoinPath(char* path, const char* directory, const char* name) {
  int length = snprintf(path, kPathBufferBytes, "%s/%s", directory, name);
  return length >= 0 && static_cast<size_t>(length) < kPathBufferBytes;
}

}  // namespace zamo::patcher
