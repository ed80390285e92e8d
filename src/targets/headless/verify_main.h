#pragma once

// --verify FILE [--state FILE]: replays a recorded session on the virtual
// clock, as fast as the machine allows and with no outputs of its own, and
// tells in one line on stdout whether it plays to the end the recording
// claims (its score, blocks, length, build and the machine it was played
// on) or why not. Exit 0 verified, 3 another way, 2 bad options or a file
// that is no recording of this build (a line on stderr), 4 --state not
// written.
int verify_main(int argc, char **argv);
