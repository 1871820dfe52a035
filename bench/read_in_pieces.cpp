// The reference the patcher's speed is measured against: reading a file
// through the patcher's own I/O, in pieces of the patcher's chunk into a
// buffer allocated as the patcher allocates it, with no scan and no write.
// Built for both builds, so that patcher.exe under Wine is compared with the
// same reading under Wine.
//
//   read_in_pieces <file>    prints the bytes read; exit status 1 on failure
#include <stdio.h>

#include "patcher/patch_file.h"

using namespace zamo::patcher;

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: read_in_pieces <file>\n");
    return 2;
  }
  const PatchIo& io = kStdioPatchIo;
  void* file = io.open_for_reading(io.context, argv[1]);
  void* chunk = io.allocate(io.context, kChunkBytes);
  if (!file || !chunk) return 1;
  unsigned long long total = 0;
  bool failed = false;
  for (size_t got; (got = io.read(io.context, file, chunk, kChunkBytes, &failed)) != 0;) total += got;
  io.release(io.context, chunk);
  if (!io.close(io.context, file) || failed) return 1;
  printf("%llu\n", total);
  return 0;
}
