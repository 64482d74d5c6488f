// What the platform asks of the X server itself: whether a window manager runs, and the
// screen's depth. Xlib's names (Window, None, Bool) stay in this file.
#include <SDL_syswm.h>

#include "platform/sdl/state.h"

namespace {

Display* displayOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  return info.info.x11.display;
}

int ignoreError(Display*, XErrorEvent*) {
  return 0;
}

// The window named by `of`'s _NET_SUPPORTING_WM_CHECK, or None.
::Window checkWindow(Display* display, ::Window of, Atom check) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  ::Window named = None;
  if (XGetWindowProperty(display, of, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                         &data) == Success &&
      type == XA_WINDOW && format == 32 && count == 1 && data) {
    named = static_cast<::Window>(*reinterpret_cast<unsigned long*>(data));
  }
  if (data) XFree(data);
  return named;
}

}  // namespace

// A window manager of today (EWMH) names a check window of its own on the root, and that
// window names itself; a manager that died leaves the root's name pointing at nothing, which
// Xlib reports as an error that would otherwise end the game.
bool sdlplat::x11WindowManagerRuns(SDL_Window* window) {
  Display* display = displayOf(window);
  if (!display) return false;
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  XSync(display, False);
  auto* const previous = XSetErrorHandler(ignoreError);
  const ::Window named = checkWindow(display, DefaultRootWindow(display), check);
  const bool runs = named != None && checkWindow(display, named, check) == named;
  XSync(display, False);
  XSetErrorHandler(previous);
  return runs;
}

int32_t sdlplat::x11Depth(SDL_Window* window) {
  Display* display = displayOf(window);
  return display ? DefaultDepth(display, DefaultScreen(display)) : 0;
}
