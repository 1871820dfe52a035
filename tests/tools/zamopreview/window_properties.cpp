// The window's title properties read by xprop (window_properties.h).
#include "window_properties.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <stdio.h>

// Gets the window's X11 id from SDL and runs xprop on it through a shell; builds without SDL's X11
// driver only give a reason.
std::string TitleProperties(SDL_Window* window, std::string& why_not) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  // SDL reads this version to know the struct's layout, so it is set before the call.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
    why_not = "the window is not on X11, whose title properties this reads";
    return "";
  }
  const std::string command =
      "LC_ALL=C.UTF-8 xprop -id " + std::to_string(info.info.x11.window) + " WM_NAME _NET_WM_NAME 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string printed;
  char piece[512];
  // A failed popen skips the loop and is reported below.
  for (size_t got; pipe && (got = fread(piece, 1, sizeof piece, pipe)) > 0;) printed.append(piece, got);
  if (!pipe || pclose(pipe) != 0) {
    why_not = "xprop doesn't run here: " + printed;
    return "";
  }
  return printed;
#else
  (void)window;
  why_not = "the title's properties read here are X11's";
  return "";
#endif
}
