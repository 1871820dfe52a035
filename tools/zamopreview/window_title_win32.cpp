// The window's title on Windows: SDL sets it through the wide window text,
// which every desktop reads as it is.
#include "window_title.h"

namespace zamo::zamopreview {

void SetDesktopTitle(SDL_Window*, const std::string&) {}

}  // namespace zamo::zamopreview
