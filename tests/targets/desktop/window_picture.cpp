/*
 * Copies a window's pixels into a Frame over a connection of its own, scaling each colour field to
 * 8 bits by the image's masks. The frame is filled only once the image is in hand, so a failure
 * before that returns it empty.
 */
#include "targets/desktop/window_picture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>

namespace {

// The 8 bits of a colour component under a mask of the visual.
uint8_t component(unsigned long pixel, unsigned long mask) {
  // A zero mask has no set bit, so the loop below would never end.
  if (mask == 0) return 0;
  int shift = 0;
  while (!(mask >> shift & 1)) ++shift;
  const unsigned long top = mask >> shift;
  // With mask 0xF800 the shift is 11 and top is 31, so a field of 16 becomes 16 * 255 / 31 = 131.
  return static_cast<uint8_t>((pixel >> shift & top) * 255 / top);
}

// Errors on a window that has gone would end the process by default.
int ignore_errors(Display *, XErrorEvent *) { return 0; }

}  // namespace

Frame window_picture(const std::string &display_name, const std::string &window) {
  Frame frame;
  Display *display = XOpenDisplay(display_name.c_str());
  if (!display) return frame;
  XErrorHandler previous = XSetErrorHandler(ignore_errors);
  const Window id = std::strtoul(window.c_str(), nullptr, 0);
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, id, &attributes) && attributes.map_state == IsViewable) {
    if (XImage *image = XGetImage(display, id, 0, 0, static_cast<unsigned>(attributes.width),
                                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap)) {
      frame.width = attributes.width;
      frame.height = attributes.height;
      frame.rgb.reserve(static_cast<size_t>(frame.width) * frame.height * 3);
      for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
          const unsigned long pixel = XGetPixel(image, x, y);
          frame.rgb.push_back(component(pixel, image->red_mask));
          frame.rgb.push_back(component(pixel, image->green_mask));
          frame.rgb.push_back(component(pixel, image->blue_mask));
        }
      }
      XDestroyImage(image);
    }
  }
  // Waits until the server has answered everything, so late errors still meet ignore_errors and
  // not the restored handler.
  XSync(display, False);
  XSetErrorHandler(previous);
  XCloseDisplay(display);
  return frame;
}
