// F12 on the desktop: the frame on screen saved as the same 320x200 indexed
// PNG that the headless --shot makes, in $XDG_PICTURES_DIR/krambolo (as the
// environment or user-dirs.dirs gives it), else in the data folder.
#pragma once

#include <cstdint>
#include <string>

// The folder: $XDG_PICTURES_DIR, or the XDG_PICTURES_DIR line of
// $XDG_CONFIG_HOME/user-dirs.dirs (~/.config/user-dirs.dirs), with
// "/krambolo" added; the data folder when neither names an absolute one.
std::string screenshot_folder(const std::string &data_folder);

// Saves the picture as krambolo-YYYY-MM-DD-HHMMSS.png (with -2, -3, ... for
// more in the same second) and returns the path; empty with a reason in
// error when it cannot.
std::string save_screenshot(const std::string &folder, const uint8_t *pixels,
                            const uint8_t (*dac)[3], std::string &error);
