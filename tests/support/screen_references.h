// The headless target's pictures of the screens that the tests driving a
// real window or an emulator wait for, each made once per test program.
#pragma once

#include <string>
#include <vector>

#include "support/png_picture.h"

// The screen as the headless target shows it at shot_ms of a run with these
// keys and options (or earlier, where the program waits for a key then).
Picture headless_picture(const std::string &keys, int shot_ms,
                         const std::vector<std::string> &options = {});

struct ScreenReferences {
  Picture setup_menu;   // waiting for its first answer
  Picture title;        // Fast, no sound
  Picture game_start;   // score 0, no high score
  Picture paused;       // "Game paused. ..." in the message strip
  Picture quit_dialog;  // "Really quit?"
  Picture game_over;    // "Game over. ..." in the message strip
};

const ScreenReferences &screen_references();
