#pragma once

// The command line of both hosted targets, printed by --help.
inline constexpr const char Usage[] =
    "usage: krambolo [--fullscreen] [--scale N] [--soundfont FILE] [--midi-port PORT]\n"
    "                [--lpt1 HEX] [--lpt2 HEX] [--mute] [--high-score FILE]\n"
    "                [--record FILE | --replay FILE]\n"
    "       krambolo --headless [--keys \"T:KEY ...\" | --replay FILE] [--until T]\n"
    "                [--shot T:FILE.png]... [--state FILE] [--ports FILE] [--wav FILE]\n"
    "                [--trace FILE] [--lpt1 HEX] [--lpt2 HEX] [--soundfont FILE]\n"
    "                [--devices LIST] [--tick-base N]\n"
    "\n"
    "Desktop (the default):\n"
    "  --fullscreen       start in fullscreen (Alt+Enter toggles)\n"
    "  --scale N          window scale (default: the largest that fits)\n"
    "  --soundfont FILE   General MIDI soundfont of the built-in synthesiser\n"
    "  --midi-port PORT   send MIDI to an ALSA sequencer port instead\n"
    "  --lpt1 HEX         base of a parallel port with an OPL2LPT adapter\n"
    "  --lpt2 HEX         likewise for the second parallel port\n"
    "  --mute             open no audio device\n"
    "  --high-score FILE  the high-score record (default:\n"
    "                     $XDG_DATA_HOME/krambolo/krambolo.hig)\n"
    "  --record FILE      write the session, to replay it later\n"
    "  --replay FILE      play a recorded session back in the window\n"
    "  F12 saves the frame on screen in $XDG_PICTURES_DIR/krambolo.\n"
    "  Gamepad: d-pad or left stick = arrows, A = Enter, B = Esc, Y = y, X = n,\n"
    "           Start = p (pause), Back = s (song).\n"
    "\n"
    "Headless (virtual clock; times T in virtual milliseconds):\n"
    "  --keys \"T:KEY ...\" key presses; KEY is a character, a name (Enter, Esc,\n"
    "                     Space, Tab, Backspace, Up, Down, Left, Right, Home, End,\n"
    "                     PgUp, PgDn, Ins, Del, F1..F10) or code:N\n"
    "  --replay FILE      run a session recorded on the desktop instead\n"
    "  --until T          stop at virtual time T (exit 124; default 600000)\n"
    "  --shot T:FILE.png  save the frame presented at T (end:FILE.png at the end)\n"
    "  --state FILE       game state as JSON when the run ends\n"
    "  --ports FILE       every port write: <us> <port> <byte>\n"
    "  --wav FILE         the sound of the run, 48 kHz 16-bit stereo\n"
    "  --trace FILE       ticks, key, retrace and idle calls with their times\n"
    "  --devices LIST     adlib,mpu401,sb (default all), or none\n"
    "  --tick-base N      start value of the millisecond clock\n";

// Where the headless synopsis begins: the desktop's is what comes before.
inline constexpr const char HeadlessSynopsis[] = "       krambolo --headless";
