#include "host/x11_errors.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <atomic>

namespace host {

namespace {

using ErrorHandler = int (*)(Display*, XErrorEvent*);

ErrorHandler previousHandler = nullptr;          // Xlib's own in a program: it ends it
std::atomic<unsigned long> closedWindow{None};   // the X11 window being closed, or None

int handleError(Display* display, XErrorEvent* error) {
  const unsigned long closed = closedWindow.load();
  if (closed != None && error->error_code == BadWindow && error->resourceid == closed) return 0;
  return previousHandler != nullptr ? previousHandler(display, error) : 0;
}

}  // namespace

void watchX11Errors() {
  static const bool installed = [] {
    // The library SDL opens in its turn: the same one, with the same handler. It stays loaded,
    // as Xlib's own handler, called from ours, is in it.
    void* xlib = nullptr;
    for (const char* name : {"libX11.so.6", "libX11.so"}) {
      xlib = dlopen(name, RTLD_NOW | RTLD_LOCAL);
      if (xlib != nullptr) break;
    }
    if (xlib == nullptr) return false;
    const auto setHandler =
        reinterpret_cast<ErrorHandler (*)(ErrorHandler)>(dlsym(xlib, "XSetErrorHandler"));
    if (setHandler == nullptr) return false;
    previousHandler = setHandler(handleError);
    return true;
  }();
  (void)installed;
}

unsigned long x11Window(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return 0;
  return info.info.x11.window;
}

void closingX11Window(unsigned long window) { closedWindow.store(window); }

}  // namespace host
