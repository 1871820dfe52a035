// The window's title as a desktop reads it, where SDL leaves it wrong: the
// platform's own file (window_title_posix.cpp, window_title_win32.cpp).
#pragma once

#include <string>

struct SDL_Window;

namespace zamo::zamopreview {

// Sets the title `utf8` of `window` (already given to SDL_SetWindowTitle)
// in every property a desktop may read it from. On X11, SDL writes WM_NAME
// in the program's locale, which is C (the tools never call setlocale), so
// "Café" reads "CafÃ©" there, and leaves _NET_WM_NAME as it was when a
// character doesn't convert: both are set here, WM_NAME as Latin-1 STRING
// or, for any other character, COMPOUND_TEXT carrying UTF-8. On Windows
// SDL's wide title is right, and nothing is done.
void SetDesktopTitle(SDL_Window* window, const std::string& utf8);

}  // namespace zamo::zamopreview
