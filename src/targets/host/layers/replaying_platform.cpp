#include "targets/host/layers/replaying_platform.h"

#include <cstdio>

#include "platform/platform.h"
#include "screens/run_state.h"
#include "targets/host/layers/end_check.h"
#include "targets/host/machine/exit_codes.h"
#include "targets/host/run_end/state_json.h"

// The picture the run ends with is kept as for the recorder, so that the
// two can be held together.
ReplayingPlatform::ReplayingPlatform(SessionMachine &machine, SessionReader &replay)
    : PlatformLayer(machine), replay_(replay) {
  machine.watch_end(this);
  keep_end_picture();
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
    exit_program(static_cast<uint8_t>(replay_.exit_code()));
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

// At the recording's end the run must be where the recording says the
// session was: its state and its picture too, not its reads alone.
void ReplayingPlatform::exit_program(uint8_t code) {
  const int exit_code = code;
  if (!replay_.at_end()) {
    why_otherwise_ = "the program ended before the recording does";
  } else if (exit_code != replay_.exit_code()) {
    why_otherwise_ = "the exit code is " + std::to_string(exit_code) +
                     " where the recording ends with " + std::to_string(replay_.exit_code());
  } else {
    ended_as_recorded_ = true;
    why_otherwise_ =
        end_difference(replay_, state_json(exit_code, replay_.session_ms(), run_state().high_score),
                       end_picture());
  }
  ended_otherwise_ = !why_otherwise_.empty();
  machine_.exit_program(code);
  __builtin_unreachable();  // a [[noreturn]] virtual call does not count as one
}

// Every event may have been answered while the run still goes on: a run
// stopped at its time limit after the last one ends where it stopped.
uint64_t ReplayingPlatform::session_ms_at_end(uint64_t own_ms) {
  return ended_as_recorded_ ? replay_.session_ms() : own_ms;
}

void ReplayingPlatform::at_end(RunEnd &end) {
  if (stopped_) return report(Ending::Stopped, {}, end);
  if (replay_.diverged()) return report(Ending::Otherwise, replay_.divergence(), end);
  if (ended_otherwise_) return report(Ending::Otherwise, why_otherwise_, end);
  if (!ended_as_recorded_) return report(Ending::Unfinished, {}, end);
  report(at_bound_ ? Ending::AtBound : Ending::AsRecorded, {}, end);
}

void ReplayingPlatform::report(Ending ending, const std::string &why, RunEnd &end) {
  switch (ending) {
    case Ending::Stopped:
      std::fprintf(stderr, "krambolo: the replay was stopped before the recorded session's end\n");
      return;
    case Ending::Otherwise:
      std::fprintf(stderr, "krambolo: the replay went another way than the recorded session: %s\n",
                   why.c_str());
      end.replay_diverged = true;
      return;
    case Ending::AtBound:
      std::fprintf(stderr,
                   "krambolo: the replay ends where the recording stopped, at the most a "
                   "recording holds\n");
      return;
    case Ending::AsRecorded:
    case Ending::Unfinished:
      break;
  }
}
