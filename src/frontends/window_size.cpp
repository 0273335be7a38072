// The window's size and its window manager, asked of the X server.
#include "frontends/window_size.h"

#include "frontends/sdl_library.h"

#if defined(TEXTSHOW_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#define TEXTSHOW_ASK_X11 1
#endif

namespace textshow {

namespace {

#ifdef TEXTSHOW_ASK_X11
bool X11Window(SDL_Window* window, ::Display*& display, ::Window& xwindow) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !sdl_lib::SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  display = info.info.x11.display;
  xwindow = info.info.x11.window;
  return display != nullptr;
}

// The window that a property of `owner` names (_NET_SUPPORTING_WM_CHECK),
// or 0.
::Window WindowProperty(::Display* display, ::Window owner, Atom property) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  ::Window named = 0;
  if (XGetWindowProperty(display, owner, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
          Success &&
      data && type == XA_WINDOW && format == 32 && count == 1)
    named = *reinterpret_cast<::Window*>(data);
  if (data) XFree(data);
  return named;
}
#endif

}  // namespace

bool ServerWindowSize(SDL_Window* window, int& width, int& height) {
#ifdef TEXTSHOW_ASK_X11
  ::Display* display = nullptr;
  ::Window xwindow = 0;
  if (!X11Window(window, display, xwindow)) return false;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, xwindow, &attributes)) return false;
  width = attributes.width;
  height = attributes.height;
  return width > 0 && height > 0;
#else
  (void)window;
  (void)width;
  (void)height;
  return false;
#endif
}

bool FullScreenManaged(SDL_Window* window) {
#ifdef TEXTSHOW_ASK_X11
  ::Display* display = nullptr;
  ::Window xwindow = 0;
  if (!X11Window(window, display, xwindow)) return true;
  // A running manager names a window of its own on the root window, and
  // that window names itself the same way.
  Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  ::Window root = DefaultRootWindow(display);
  ::Window named = WindowProperty(display, root, check);
  return named != 0 && WindowProperty(display, named, check) == named;
#else
  (void)window;
  return true;
#endif
}

}  // namespace textshow
