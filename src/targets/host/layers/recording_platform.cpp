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
// the recording and the count of calls begins again; the replay's answer()
// is its twin.
template <typename Read, typename Keep>
auto RecordingPlatform::record(Read read, Keep keep) {
  passing();
  const auto value = read();
  keep(value);
  event_done();
  return value;
}

uint32_t RecordingPlatform::read_ticks() {
  return record([this] { return machine_.read_ticks(); },
                [this](uint32_t ticks) { record_.ticks(ticks); });
}

uint16_t RecordingPlatform::key_ready() {
  return record([this] { return machine_.key_ready(); },
                [this](uint16_t answer) { record_.key_ready(answer); });
}

KeyCode RecordingPlatform::read_key() {
  return record([this] { return machine_.read_key(); },
                [this](KeyCode k) { record_.key(k, machine_.session_ms()); });
}

bool RecordingPlatform::read_whole_file(const char *name, void *buffer, uint16_t count) {
  return record([&] { return machine_.read_whole_file(name, buffer, count); },
                [&](bool ok) { record_.file_read(ok, buffer, count); });
}

void RecordingPlatform::breaking() {
  record_.break_at(calls());
  event_done();
}

void RecordingPlatform::exit_program(int16_t code) {
  const int exit_code = code & 0xFF;
  const uint64_t ms = machine_.session_ms();
  const VgaScreen &shown = end_picture();
  if (!record_.finish(exit_code, ms, state_json(exit_code, ms, run_state().high_score),
                      shown.pixels, shown.dac)) {
    std::fprintf(stderr, "krambolo: the recording could not be written whole\n");
    machine_.exit_program(ExitOutputNotWritten);
  }
  machine_.exit_program(code);
  __builtin_unreachable();  // a [[noreturn]] virtual call does not count as one
}
