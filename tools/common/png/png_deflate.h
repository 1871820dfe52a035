// The zlib stream of a PNG picture's filtered rows, for stb_image_write
// (stb_implementation.cpp): one block of deflate's fixed codes with a
// greedy match search of one candidate a position, several times faster
// than stb's own search of many. Plain integer work, so the bytes are the
// same on every build.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace zamo {

// `size` bytes of `data` as a zlib stream, in a block from malloc (stb
// frees it), its length in `out_size`; null when the memory is not there.
// `quality` is stb's level, which this search doesn't take.
unsigned char* DeflateForPng(const unsigned char* data, int size, int* out_size, int quality);

}  // namespace zamo
