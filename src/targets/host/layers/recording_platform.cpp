#include "targets/host/layers/recording_platform.h"

#include <cstdio>

#include "screens/run_state.h"
#include "targets/host/machine/exit_codes.h"
#include "targets/host/run_end/state_json.h"

RecordingPlatform::RecordingPlatform(SessionMachine &machine, SessionWriter &record)
    : PlatformLayer(machine), record_(record) {
  machine.watch_end(this);
  keep_end_picture();
}

// Every read the recording keeps: the machine answers, the answer goes into
// the recording (or, with no room left for it, the recording ends here) and
// the count of calls begins again; the replay's answer() is its twin.
template <typename Read, typename Keep>
auto RecordingPlatform::record(Read read, Keep keep) {
  passing();
  const auto value = read();
  if (recording_ && !keep(value)) stop_at_bound();
  event_done();
  return value;
}

uint32_t RecordingPlatform::read_ticks() {
  return record([this] { return machine_.read_ticks(); },
                [this](uint32_t ticks) { return record_.ticks(ticks); });
}

uint16_t RecordingPlatform::key_ready() {
  return record([this] { return machine_.key_ready(); },
                [this](uint16_t answer) { return record_.key_ready(answer); });
}

KeyCode RecordingPlatform::read_key() {
  return record([this] { return machine_.read_key(); },
                [this](KeyCode k) { return record_.key(k, machine_.session_ms()); });
}

bool RecordingPlatform::read_whole_file(const char *name, void *buffer, uint16_t count) {
  return record([&] { return machine_.read_whole_file(name, buffer, count); },
                [&](bool ok) { return record_.file_read(ok, buffer, count); });
}

void RecordingPlatform::breaking() {
  if (recording_) record_.break_at(calls());
  event_done();
}

// The end as the session stands at this call: a replay that comes to it
// ends the run in the same call, where the program's state and picture are
// these.
bool RecordingPlatform::finish(int exit_code, session::Ending ending) {
  recording_ = false;
  const uint64_t ms = machine_.session_ms();
  const VgaScreen &shown = end_picture();
  if (record_.finish(exit_code, ms, state_json(exit_code, ms, run_state().high_score), shown.pixels,
                     shown.dac, ending))
    return true;
  std::fprintf(stderr, "krambolo: the recording could not be written whole\n");
  lost_ = true;
  return false;
}

void RecordingPlatform::stop_at_bound() {
  if (finish(0, session::Ending::AtBound))
    std::fprintf(stderr,
                 "krambolo: the recording is as long as a recording can be and ends here, "
                 "whole; the game goes on unrecorded\n");
}

void RecordingPlatform::exit_program(uint8_t code) {
  if (recording_) finish(code, session::Ending::Exit);
  if (lost_) machine_.exit_program(ExitOutputNotWritten);
  machine_.exit_program(code);
  __builtin_unreachable();  // a [[noreturn]] virtual call does not count as one
}
