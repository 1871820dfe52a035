// The overlay's font read through the tools' file operations.
#include "font_face.h"

#include <limits.h>
#include <stdio.h>

#include <new>
#include <string>

#include "tools/common/io/file_io.h"
#include "tools/common/io/read_file.h"

namespace zamo {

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

}  // namespace zamo
