/*
 * Runs the game on a recorded session's answers instead of the machine's own. Each read counts
 * itself in passing(), takes the next answer from replay_ and lets answered() end the run on a
 * mismatch; clock and key answers then go on to the machine. When the run ends, its exit code is
 * compared with the recorded one.
 */
#include "targets/host/replaying_platform.h"

#include <cstdio>

#include "platform/platform.h"

ReplayingPlatform::ReplayingPlatform(SessionMachine &machine, SessionReplay &replay)
    : PlatformLayer(machine), replay_(replay) {
  machine.watch_end(this);
}

void ReplayingPlatform::passing() {
  // Calls are counted from the last event: a break recorded at 3 falls on the third call after an
  // answer.
  if (replay_.break_at(++calls_)) {
    calls_ = 0;
    break_program();
  }
}

void ReplayingPlatform::answered() {
  calls_ = 0;
  if (replay_.diverged()) machine_.exit_program(3);
}

uint32_t ReplayingPlatform::read_ticks() {
  passing();
  machine_.read_begins();
  const uint32_t ticks = replay_.ticks();
  answered();
  machine_.answered_ticks(ticks);
  return ticks;
}

uint16_t ReplayingPlatform::key_ready() {
  passing();
  machine_.read_begins();
  const uint16_t ready = replay_.key_ready();
  answered();
  machine_.answered_key_ready(ready);
  return ready;
}

KeyCode ReplayingPlatform::read_key() {
  passing();
  machine_.read_begins();
  uint64_t at_ms = 0;
  const KeyCode key = replay_.key(at_ms);
  // Must come before the machine is told: a diverged replay ends here, with no real key or time to
  // pass on.
  answered();
  machine_.answered_key(key, at_ms);
  return key;
}

bool ReplayingPlatform::read_whole_file(const char *, void *buffer, uint16_t count) {
  passing();
  machine_.read_begins();
  const bool ok = replay_.file_read(buffer, count);
  answered();
  return ok;
}

// Stores nothing, but still counts as a call; calls_ is not reset, since no answer was taken.
void ReplayingPlatform::write_whole_file(const char *, const void *, uint16_t) {
  passing();
  machine_.read_begins();
}

void ReplayingPlatform::exit_program(int16_t code) {
  // The recording keeps one byte of the code, so -1 is compared as 255.
  ended_otherwise_ = !replay_.at_end() || (code & 0xFF) != replay_.exit_code();
  machine_.exit_program(code);
  __builtin_unreachable();  // a [[noreturn]] virtual call does not count as one
}

uint64_t ReplayingPlatform::session_ms_at_end(uint64_t own_ms) {
  return replay_.at_end() ? replay_.session_ms() : own_ms;
}

int ReplayingPlatform::exit_code_at_end(int exit_code) {
  if (!replay_.diverged() && !ended_otherwise_) return exit_code;
  std::fprintf(stderr, "krambolo: the replay went another way than the recorded session\n");
  return 3;
}
