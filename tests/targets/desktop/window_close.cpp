/*
 * Sends one client message to a window over a connection opened and closed within the call.
 */
#include "targets/desktop/window_close.h"

#include <X11/Xlib.h>

#include <cstdlib>

bool close_window(const std::string &display_name, const std::string &window) {
  Display *display = XOpenDisplay(display_name.c_str());
  if (!display) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = std::strtoul(window.c_str(), nullptr, 0);
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
  // Closing also flushes the output buffer, where XSendEvent may have left the event; the result
  // does not tell whether the window existed.
  XCloseDisplay(display);
  return true;
}
