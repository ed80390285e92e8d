// The hosted program's exit codes, one meaning each. The program's own
// codes (0 after a game, 1 backed out before one) come from the game; the
// others are the targets'.
//
// When more than one applies, the first of these wins: a replay that went
// another way (3) over an output not written (4) over the code the run
// ended with (the program's own, or 124 at --until). The other codes end the
// program before a run begins.
#pragma once

#include <cstdint>

enum ExitCode : int {
  ExitGamePlayed = 0,
  ExitBackedOut = 1,
  // Bad options or an unusable input file: one line on stderr, before any
  // output is written.
  ExitBadUsage = 2,
  // A replay that went another way than the recorded session.
  ExitReplayDiverged = 3,
  // An output (headless file, recording) not written whole: after the run,
  // with a line naming it.
  ExitOutputNotWritten = 4,
  // The desktop: no window system to open the window on.
  ExitNoWindow = 5,
  // The headless run reached --until.
  ExitUntil = 124,
};

// An exit code is a byte: the program's 16-bit code is cut to one as it
// leaves the game (dispatch.cpp), and every layer and machine below sees
// only the byte.
inline uint8_t exit_byte(int16_t code) { return static_cast<uint8_t>(code & 0xFF); }

// How a run ended: the code it ended with, whether a replay went another
// way and whether every output was written.
struct RunEnd {
  int ended_with = ExitGamePlayed;
  bool replay_diverged = false;
  bool outputs_written = true;
};

// The code the process exits with: the one place the order above is kept.
inline int exit_code_of(const RunEnd &end) {
  if (end.replay_diverged) return ExitReplayDiverged;
  if (!end.outputs_written) return ExitOutputNotWritten;
  return end.ended_with;
}
