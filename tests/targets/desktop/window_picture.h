// What a window of an X server shows, read straight from the server
// (XGetImage). ImageMagick's import, used before, now and then waited
// forever for an event a window on Xvfb never gets.
#pragma once

#include <string>

#include "support/screen_reading.h"

// The window's pixels as 8-bit RGB; empty when the display or the window
// cannot be reached (a window that has gone, say).
Frame window_picture(const std::string &display, const std::string &window);
