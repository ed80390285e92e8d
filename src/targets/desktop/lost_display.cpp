#include "targets/desktop/lost_display.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

namespace {

// SDL's window information brings in Xlib's headers: its types and
// constants come from there, its functions from the library SDL loaded.
#ifndef SDL_VIDEO_DRIVER_X11
#error "the window's end on X needs SDL's X11 driver"
#endif

void (*lost)() = nullptr;
void (*gone)() = nullptr;
Window window_id = 0;

int on_io_error(Display *) {
  lost();
  std::abort();  // on_lost does not return
}

// A failed request on the window for want of it: a window or drawable
// that does not exist, or an extension's error about it (GLX's bad
// drawable). Anything else the window's requests get wrong (a bad match, a
// bad value) leaves it standing.
int on_error(Display *, XErrorEvent *event) {
  if (event->resourceid == window_id &&
      (event->error_code == BadWindow || event->error_code == BadDrawable ||
       event->error_code >= FirstExtensionError))
    gone();
  return 0;
}

// A function of the Xlib that SDL loaded: no other is loaded, and none is
// linked in. Null when SDL's window is not on X.
void *xlib_function(const char *name) {
  const char *driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) return nullptr;
  void *xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!xlib) return nullptr;
  void *function = dlsym(xlib, name);
  dlclose(xlib);  // SDL's own handle keeps it loaded
  return function;
}

}  // namespace

bool catch_lost_display(void (*on_lost)()) {
  auto set_handler =
      reinterpret_cast<XIOErrorHandler (*)(XIOErrorHandler)>(xlib_function("XSetIOErrorHandler"));
  if (!set_handler) return false;
  lost = on_lost;
  set_handler(on_io_error);
  return true;
}

bool catch_lost_window(SDL_Window *window, void (*on_gone)()) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  auto set_handler =
      reinterpret_cast<XErrorHandler (*)(XErrorHandler)>(xlib_function("XSetErrorHandler"));
  if (!set_handler) return false;
  gone = on_gone;
  window_id = info.info.x11.window;
  set_handler(on_error);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  return true;
}

bool window_destroyed(const SDL_Event &event) {
  if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || !window_id) return false;
  const SDL_SysWMmsg &message = *event.syswm.msg;
  return message.subsystem == SDL_SYSWM_X11 && message.msg.x11.event.type == DestroyNotify &&
         message.msg.x11.event.xdestroywindow.window == window_id;
}
