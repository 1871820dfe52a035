// The overlay's font opened through the tools' own open, which takes the
// UTF-8 names the tools hold on every platform. The overlay's own open takes
// the Windows ANSI code page's names, so a name outside it would open
// another file or none.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

namespace zamo {

// The overlay's font open (OverlaySetFaceOpener) through the tools' open:
// the face of the font at `path`, read as FreeType reads a file, until the
// face is done. `context` is the FileIo it opens, reads and closes through
// (a `const FileIo*`), which must outlive the face. Nonzero, no face made,
// when it can't be opened or isn't a font.
FT_Error OpenFontFace(void* context, FT_Library library, const char* path, FT_Face* face);

}  // namespace zamo
