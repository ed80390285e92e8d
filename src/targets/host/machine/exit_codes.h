// The hosted program's exit codes, one meaning each. The program's own
// codes (0 after a game, 1 backed out before one) come from the game; the
// others are the targets'.
//
// When more than one applies, the first of these wins: a replay that went
// another way (3) over an output not written (4) over the code the run
// ended with (the program's own, or 124 at --until). The other codes end the
// program before a run begins.
#pragma once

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

// The code a run ends with, given the one it ended with and whether every
// output was written.
inline int run_exit_code(int ended_with, bool outputs_written) {
  if (ended_with == ExitReplayDiverged || outputs_written) return ended_with;
  return ExitOutputNotWritten;
}
