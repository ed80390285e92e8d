// Asks a window of an X server to close, as a window manager's close button
// does (WM_DELETE_WINDOW), where Xvfb runs no window manager.
#pragma once

#include <string>

// False when the display cannot be reached.
bool close_window(const std::string &display, const std::string &window);
