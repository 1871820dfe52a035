// The code page a font records, read from the font opened as the overlay
// opens it in the tools (OpenFontFace).
#include "check_steps.h"
#include "tools/common/font/font_code_page.h"
#include "tools/common/font/font_face.h"

namespace zamo::subcheck {

const CodePage* FontCodePage(const FileIo& io, const char* path) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return nullptr;
  FT_Face face = nullptr;
  const CodePage* page = nullptr;
  if (OpenFontFace(const_cast<FileIo*>(&io), library, path, &face) == 0) {
    page = RecordedCodePage(face);
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return page;
}

}  // namespace zamo::subcheck
