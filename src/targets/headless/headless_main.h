#pragma once

// Parses the headless options, runs the game on the virtual clock and writes
// the requested outputs. Returns only for --help or bad options.
int headless_main(int argc, char **argv);
