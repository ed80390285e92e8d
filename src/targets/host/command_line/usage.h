/*
 * Holds the help text as one constant array and works out, while compiling, how many of its first
 * bytes belong to the desktop synopsis. The search compares the array with a second copy of the
 * words that open the headless synopsis, and its answer becomes a length constant. Because the two
 * strings spell the same words, a change to that line in one has to be made in the other. An
 * assertion turns a mismatch into a build error, so no code has to handle it at run time.
 */
#pragma once

#include <cstddef>

// The command line of both hosted targets, printed by --help.
inline constexpr const char Usage[] =
    "usage: krambolo [--fullscreen] [--scale N] [--soundfont FILE] [--midi-port PORT]\n"
    "                [--lpt1 HEX] [--lpt2 HEX] [--mute] [--high-score FILE]\n"
    "                [--record FILE | --replay FILE]\n"
    "       krambolo --headless [--keys \"T:KEY ...\" | --replay FILE] [--until T]\n"
    "                [--shot T:FILE.png]... [--state FILE] [--ports FILE] [--wav FILE]\n"
    "                [--trace FILE] [--lpt1 HEX] [--lpt2 HEX] [--soundfont FILE]\n"
    "                [--devices LIST] [--tick-base N]\n"
    "       krambolo --verify FILE [--state FILE]\n"
    "       krambolo --help | --version\n"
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
    "  --replay FILE      run a session recorded on the desktop or the web page\n"
    "  --until T          stop at virtual time T (exit 124; default 600000)\n"
    "  --shot T:FILE.png  save the frame presented at T (end:FILE.png at the end)\n"
    "  --state FILE       game state as JSON when the run ends\n"
    "  --ports FILE       every port write: <us> <port> <byte>\n"
    "  --wav FILE         the sound of the run, 48 kHz 16-bit stereo\n"
    "  --trace FILE       ticks, key, retrace and idle calls with their times\n"
    "  --devices LIST     adlib,mpu401,sb (default all), or none\n"
    "  --tick-base N      start value of the millisecond clock\n"
    "\n"
    "Verify (a recording replayed on the virtual clock, as fast as it goes):\n"
    "  --verify FILE      one line: the score, blocks, length of play, build and\n"
    "                     machine of a game that plays to the end it records, or\n"
    "                     why it does not (exit 0 verified, 3 not, 2 no recording)\n"
    "  --state FILE       the same as JSON\n"
    "\n"
    "  --version          the version, and the build id that recordings carry\n"
    "\n"
    "Exit codes: 0 after a game, 1 when the setup menu or the title was left,\n"
    "2 bad options or an unusable input file, 3 a replay that went another way,\n"
    "4 an output not written, 5 no window could be opened, 124 --until reached.\n";

// Where the headless synopsis begins: the desktop's is what comes before,
// DesktopSynopsisLength bytes, found when the program is built.
inline constexpr const char HeadlessSynopsis[] = "       krambolo --headless";
// (By index: GCC's sanitizers keep a comparison of pointers, which
// string_view's find makes, out of a constant expression.)
constexpr size_t headless_synopsis_at() {
  // Tries each index as a possible start, first match wins. The terminating zero ends the search,
  // so an empty match at the end is never considered.
  for (size_t at = 0; Usage[at] != '\0'; ++at) {
    // Counts the bytes that agree from here. No bounds check is needed: the zero ending the usage
    // text differs from every byte still to be matched, so the comparison stops there. On the line
    // that starts with sixteen spaces and [--lpt1, seven spaces match, then 'k' meets another
    // space and i stays at 7.
    size_t i = 0;
    while (HeadlessSynopsis[i] != '\0' && Usage[at + i] == HeadlessSynopsis[i]) ++i;
    // The whole phrase was used up, so it stands here in full.
    if (HeadlessSynopsis[i] == '\0') return at;
  }
  // No real index is this large: sizeof counts the terminating zero, whose own index is one less.
  // That makes it a clear mark for not found.
  return sizeof Usage;
}
// With the present text this is 81 + 71 + 48 = 200: three desktop lines, each with its newline, so
// those bytes end in a complete line.
inline constexpr size_t DesktopSynopsisLength = headless_synopsis_at();
static_assert(DesktopSynopsisLength < sizeof Usage,
              "the usage holds the headless synopsis after the desktop's");
