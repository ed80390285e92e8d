// The whole program: setup menu, title screen, one game, the game-over
// message, and the machine given back. break_program, the target's hook for
// an ending from outside, is declared in platform/platform.h.
#pragma once

#include <stdint.h>

// The process exit code: 0 after a game (game over or a confirmed quit), 1
// when the user left the setup menu or the title screen.
int16_t run_game();

// Puts back the program-wide state that a process starts with and that
// run_game does not set itself: the settings, the backdrop, block-pattern
// and theme indices, the title's drum step and the HUD's bindings. run_game
// calls it first, so a second run in one process starts as the first did.
void reset_program_state();

// clear_screen, text mode 03h, then the clock stopped.
void leave_graphics();
