// What a desktop reads of a window's title, for the window's test: a file
// of its own, as X11's headers define names (None, Bool) that GoogleTest's
// own use.
#pragma once

#include <string>

struct SDL_Window;

// The window's WM_NAME and _NET_WM_NAME as xprop prints them in a UTF-8
// locale, one line each; empty, with `why_not` set, where they can't be
// read (no X11 window, no xprop).
std::string TitleProperties(SDL_Window* window, std::string& why_not);
