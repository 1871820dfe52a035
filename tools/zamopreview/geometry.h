// The one geometry of a preview: the software's buffer and the movie's
// place in it. The command line makes it once for the run; the warnings,
// the pipeline and every output take it as it is.
#pragma once

#include <stdint.h>

namespace zamo::zamopreview {

// The movie's rectangle may stand partly or wholly outside the buffer: only
// its part inside is painted.
struct PreviewGeometry {
  uint32_t width, height;    // pixels of the buffer (--buffer)
  uint32_t bits;             // per pixel: 16 (RGB565) or 32 (bgr0, top byte 0) (--bits)
  int32_t movie_x, movie_y;  // the buffer pixel of the movie's top left corner (--at)
  // Made with the rest (MakeGeometry); a check of the geometry alone may
  // leave them 0.
  uint32_t movie_width = 0, movie_height = 0;  // pixels of the movie's frames
  uint32_t pitch = 0;                          // bytes per row: width x bits / 8
  // Whether --buffer and --at gave them; else the buffer is the default
  // one for the movie (the software's, as far as the tool knows), the movie
  // centred in it.
  bool buffer_given = false, at_given = false;
};

}  // namespace zamo::zamopreview
