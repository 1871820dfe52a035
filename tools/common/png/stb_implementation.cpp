// The one place where stb's PNG reader and writer are compiled.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include "stb_image.h"
#define STB_IMAGE_WRITE_IMPLEMENTATION
// stb's own compressor searches many earlier positions for each byte;
// this one a single candidate (png_deflate.h).
#include "png_deflate.h"
#define STBIW_ZLIB_COMPRESS zamo::DeflateForPng
#include "stb_image_write.h"
