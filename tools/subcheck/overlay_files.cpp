// The overlay's font opened through the tools' own open, which takes the
// UTF-8 names the tools hold on every platform. The overlay's own open takes
// the Windows ANSI code page's names, so a name outside it would open
// another file or none.
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>

#include <new>
#include <string>

#include "check_steps.h"
#include "file_io.h"
#include "file_platform.h"
#include "font_code_page.h"
#include "read_file.h"

namespace zamo::subcheck {

namespace {

void CloseFile(void* file) { CurrentFileIo().close(static_cast<FILE*>(file)); }

// A read of 0 bytes is a seek alone, whose result is 0 on success; any other
// read gives the bytes read.
unsigned long ReadFontStream(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
  FILE* file = static_cast<FILE*>(stream->descriptor.pointer);
  if (offset > static_cast<unsigned long>(LONG_MAX) || fseek(file, static_cast<long>(offset), SEEK_SET) != 0)
    return count == 0 ? 1 : 0;
  if (count == 0) return 0;
  size_t got = 0;
  return CurrentFileIo().read(file, reinterpret_cast<char*>(buffer), count, got) ? static_cast<unsigned long>(got) : 0;
}

void CloseFontStream(FT_Stream stream) {
  CloseFile(stream->descriptor.pointer);
  delete stream;
}

}  // namespace

FT_Error OpenFontFace(FT_Library library, const char* path, FT_Face* face) {
  // Opened as every input is: a regular file within the tools' limit, never
  // a pipe or a device.
  uint64_t size = 0;
  std::string refusal;
  FILE* file = OpenInputFile(path, size, refusal);
  if (!file) return FT_Err_Cannot_Open_Resource;
  FT_Stream stream = size > 0 && size <= ULONG_MAX ? new (std::nothrow) FT_StreamRec() : nullptr;
  if (!stream) {
    CloseFile(file);
    return FT_Err_Cannot_Open_Resource;
  }
  stream->size = static_cast<unsigned long>(size);
  stream->descriptor.pointer = file;
  stream->read = ReadFontStream;
  stream->close = CloseFontStream;
  FT_Open_Args source = {};
  source.flags = FT_OPEN_STREAM;
  source.stream = stream;
  // The stream is the face's from here on: FreeType closes it with the face,
  // or at once when no face is made of it.
  return FT_Open_Face(library, &source, 0, face);
}

const CodePage* FontCodePage(const char* path) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return nullptr;
  FT_Face face = nullptr;
  const CodePage* page = nullptr;
  if (OpenFontFace(library, path, &face) == 0) {
    page = RecordedCodePage(face);
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return page;
}

}  // namespace zamo::subcheck
