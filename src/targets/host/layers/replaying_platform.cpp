#include "targets/host/layers/replaying_platform.h"

#include <cstdio>

#include "platform/platform.h"
#include "targets/host/machine/exit_codes.h"

ReplayingPlatform::ReplayingPlatform(SessionMachine &machine, SessionReader &replay)
    : PlatformLayer(machine), replay_(replay) {
  machine.watch_end(this);
}

void ReplayingPlatform::passed(uint64_t calls) {
  if (!stopped_ && replay_.break_at(calls)) {
    event_done();
    break_program();
  }
}

// Every read the recording answers: the machine is told it begins, and once
// answered the replay moves on to the next event, or ends where it went
// another way; the recorder's record() is its twin.
template <typename Read>
auto ReplayingPlatform::answer(Read read) {
  passing();
  machine_.read_begins();
  // A recording that stopped at its bound did so at the read after its
  // last answer: the run ends there, as the recorded session stood.
  if (!stopped_ && replay_.at_end() && replay_.ending() == session::Ending::AtBound) {
    at_bound_ = true;
    exit_program(static_cast<int16_t>(replay_.exit_code()));
  }
  const auto value = read();
  event_done();
  if (replay_.diverged() && !stopped_) machine_.exit_program(ExitReplayDiverged);
  return value;
}

uint32_t ReplayingPlatform::read_ticks() {
  const uint32_t ticks = answer([this] { return replay_.ticks(); });
  machine_.answered_ticks(ticks);
  return ticks;
}

uint16_t ReplayingPlatform::key_ready() {
  const uint16_t ready = answer([this] { return replay_.key_ready(); });
  machine_.answered_key_ready(ready);
  return ready;
}

KeyCode ReplayingPlatform::read_key() {
  uint64_t at_ms = 0;
  const KeyCode key = answer([this, &at_ms] { return replay_.key(at_ms); });
  machine_.answered_key(key, at_ms);
  return key;
}

bool ReplayingPlatform::read_whole_file(const char *, void *buffer, uint16_t count) {
  return answer([this, buffer, count] { return replay_.file_read(buffer, count); });
}

// The machine's files stay as they are.
void ReplayingPlatform::write_whole_file(const char *, const void *, uint16_t) {
  passing();
  machine_.call_begins();
}

void ReplayingPlatform::exit_program(int16_t code) {
  ended_otherwise_ = !replay_.at_end() || (code & 0xFF) != replay_.exit_code();
  ended_as_recorded_ = !ended_otherwise_;
  machine_.exit_program(code);
  __builtin_unreachable();  // a [[noreturn]] virtual call does not count as one
}

// Every event may have been answered while the run still goes on: a run
// stopped at its time limit after the last one ends where it stopped.
uint64_t ReplayingPlatform::session_ms_at_end(uint64_t own_ms) {
  return ended_as_recorded_ ? replay_.session_ms() : own_ms;
}

int ReplayingPlatform::exit_code_at_end(int exit_code) {
  if (at_bound_)
    std::fprintf(stderr,
                 "krambolo: the replay ends where the recording stopped, at the most a "
                 "recording holds\n");
  if (stopped_) {
    std::fprintf(stderr, "krambolo: the replay was stopped before the recorded session's end\n");
    return exit_code;
  }
  if (!replay_.diverged() && !ended_otherwise_) return exit_code;
  std::fprintf(stderr, "krambolo: the replay went another way than the recorded session\n");
  return ExitReplayDiverged;
}
