// A window on X whose connection breaks (the X server gone, the window's
// client killed) must end the game as a quit from outside. Xlib's own
// answer is to end the process from its I/O error handler, and what then
// runs at exit (SDL closing the window) waits on the dead connection for
// ever.
#pragma once

// Has Xlib call on_lost, which must not return, when the connection to the
// X server breaks. False when SDL's window is not on X.
bool catch_lost_display(void (*on_lost)());
