// A window on X whose connection breaks (the X server gone, the window's
// client killed), or whose window another client destroys (a close tool, a
// window manager that crashes), must end the game as a quit from outside.
// Xlib's own answer to either is to end the process from its error
// handlers: for a broken connection, what then runs at exit (SDL closing
// the window) waits on the dead connection for ever; for a request on a
// window that is gone, it prints the request and exits with 1.
#pragma once

#include <SDL.h>

// Has Xlib call on_lost, which must not return, when the connection to the
// X server breaks. False when SDL's window is not on X.
bool catch_lost_display(void (*on_lost)());

// Has on_gone called once the window is gone: at the first request on it
// that fails for want of the window, from inside Xlib, and at the event that
// tells of its end (see window_destroyed). on_gone returns only when the
// run is on its way out already. Every other X error passes over (its
// request simply had no effect) where Xlib's default would end the
// process. False when the window is not on X.
bool catch_lost_window(SDL_Window *window, void (*on_gone)());

// Whether an SDL_SYSWMEVENT (enabled by catch_lost_window) tells that the
// window was destroyed.
bool window_destroyed(const SDL_Event &event);
