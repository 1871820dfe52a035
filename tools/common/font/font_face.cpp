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

// The stream FreeType reads, with the operations it reads through. The
// stream comes first, so that FreeType's pointer to it is one to this.
struct FontStream {
  FT_StreamRec stream;
  const FileIo* io;
};

const FileIo& IoOf(FT_Stream stream) { return *reinterpret_cast<FontStream*>(stream)->io; }

// A read of 0 bytes is a seek alone, whose result is 0 on success; any other
// read gives the bytes read.
unsigned long ReadFontStream(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
  FILE* file = static_cast<FILE*>(stream->descriptor.pointer);
  if (offset > static_cast<unsigned long>(LONG_MAX) || fseek(file, static_cast<long>(offset), SEEK_SET) != 0)
    return count == 0 ? 1 : 0;
  if (count == 0) return 0;
  size_t got = 0;
  const FileIo& io = IoOf(stream);
  return io.read(io.context, file, reinterpret_cast<char*>(buffer), count, got) ? static_cast<unsigned long>(got) : 0;
}

void CloseFontStream(FT_Stream stream) {
  const FileIo& io = IoOf(stream);
  io.close(io.context, static_cast<FILE*>(stream->descriptor.pointer));
  delete reinterpret_cast<FontStream*>(stream);
}

}  // namespace

FT_Error OpenFontFace(void* context, FT_Library library, const char* path, FT_Face* face) {
  const FileIo& io = *static_cast<const FileIo*>(context);
  // Opened as every input is: a regular file within the tools' limit, never
  // a pipe or a device.
  uint64_t size = 0;
  std::string refusal;
  FILE* file = OpenInputFile(io, path, size, refusal);
  if (!file) return FT_Err_Cannot_Open_Resource;
  FontStream* font = size > 0 && size <= ULONG_MAX ? new (std::nothrow) FontStream{FT_StreamRec(), &io} : nullptr;
  if (!font) {
    io.close(io.context, file);
    return FT_Err_Cannot_Open_Resource;
  }
  FT_Stream stream = &font->stream;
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
