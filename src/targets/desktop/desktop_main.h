#pragma once

// Parses the desktop options, opens the window and runs the game.
// Returns only for --help or bad options.
int desktop_main(int argc, char **argv);
