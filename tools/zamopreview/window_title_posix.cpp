// The window's title on X11: WM_NAME and _NET_WM_NAME written here, as SDL
// writes the first in the program's locale (window_title.h).
#include <SDL.h>
#include <SDL_syswm.h>

#include "tools/common/text/utf8.h"
#include "window_title.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace zamo::zamopreview {

namespace {

// The largest code point of ISO 8859-1, which a STRING property holds.
const char32_t kLastLatin1 = 0xFF;
// COMPOUND_TEXT's escapes into and out of UTF-8 (ISO 2022's "other coding
// system" with return), which Xlib's own conversion reads.
const char kIntoUtf8[] = "\x1B%G";
const char kOutOfUtf8[] = "\x1B%@";

// The title as ISO 8859-1 bytes; false when a character lies outside it
// (or the text is no UTF-8).
bool AsLatin1(const std::string& utf8, std::string& latin1) {
  latin1.clear();
  for (size_t at = 0; at < utf8.size();) {
    char32_t c = 0;
    const size_t length = DecodeUtf8At(utf8, at, &c);
    if (length == 0 || c > kLastLatin1) return false;
    latin1 += char(c);
    at += length;
  }
  return true;
}

}  // namespace

void SetDesktopTitle(SDL_Window* window, const std::string& utf8) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  const Window xwindow = info.info.x11.window;
  std::string name;
  Atom type = XA_STRING;
  if (!AsLatin1(utf8, name)) {
    name = kIntoUtf8 + utf8 + kOutOfUtf8;
    type = XInternAtom(display, "COMPOUND_TEXT", False);
  }
  XChangeProperty(display, xwindow, XA_WM_NAME, type, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(name.data()), int(name.size()));
  XChangeProperty(display, xwindow, XInternAtom(display, "_NET_WM_NAME", False),
                  XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(utf8.data()), int(utf8.size()));
  XFlush(display);
#else
  (void)window;
  (void)utf8;
#endif
}

}  // namespace zamo::zamopreview
