#include "targets/desktop/lost_display.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

namespace {

// Xlib's handler type, without its headers: the display comes as a pointer.
using IoErrorHandler = int (*)(void *display);

void (*lost)() = nullptr;

int on_io_error(void *) {
  lost();
  std::abort();  // on_lost does not return
}

}  // namespace

bool catch_lost_display(void (*on_lost)()) {
  const char *driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) return false;
  // The Xlib that SDL loaded: no other is loaded, and none is linked in.
  void *xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!xlib) return false;
  auto set_handler =
      reinterpret_cast<IoErrorHandler (*)(IoErrorHandler)>(dlsym(xlib, "XSetIOErrorHandler"));
  if (set_handler) {
    lost = on_lost;
    set_handler(on_io_error);
  }
  dlclose(xlib);  // SDL's own handle keeps it loaded
  return set_handler != nullptr;
}
