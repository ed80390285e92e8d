// The desktop command line.
#pragma once

#include <cstdint>
#include <string>

#include "virtual_pc/virtual_pc.h"

struct DesktopOptions {
  bool fullscreen = false;
  int scale = 0;          // 0: the largest whole scale that fits the screen
  std::string soundfont;  // empty: the system's default GM soundfonts
  std::string midi_port;  // empty: the built-in synthesiser
  // The machine: every sound device, and the parallel ports --lpt1/--lpt2
  // give (a replay: the recorded ones).
  VirtualPcConfig pc;
  bool mute = false;
  std::string high_score;  // empty: krambolo.hig in the data folder
  std::string record;      // --record: the session is written there
  std::string replay;      // --replay: a recorded session played back
};

struct ParsedDesktopOptions {
  enum Outcome { Run, Help, Bad } outcome = Run;
  DesktopOptions options;
  std::string error;  // for Bad: one line naming the offending token
};

inline constexpr int MaxScale = 16;

ParsedDesktopOptions parse_desktop_options(int argc, const char *const *argv);
