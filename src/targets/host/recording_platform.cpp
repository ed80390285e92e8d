#include "targets/host/recording_platform.h"

#include <cstdio>

#include "screens/run_state.h"
#include "targets/host/exit_codes.h"
#include "targets/host/state_json.h"

RecordingPlatform::RecordingPlatform(SessionMachine &machine, SessionRecord &record)
    : PlatformLayer(machine), record_(record) {
  machine.watch_end(this);
}

void RecordingPlatform::remember_picture() { end_picture_.remember(screen()); }

void RecordingPlatform::set_video_mode(uint8_t mode) {
  passing();
  end_picture_.video_mode(mode);
  machine_.set_video_mode(mode);
}

// The frame as presented, once the wait is over: a run ended from outside
// during the wait ends with the frame before, as its replay does.
void RecordingPlatform::wait_retrace() {
  passing();
  machine_.wait_retrace();
  remember_picture();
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
  const uint16_t ready = record([this] { return machine_.key_ready(); },
                                [this](uint16_t answer) { record_.key_ready(answer); });
  if (ready) remember_picture();
  return ready;
}

KeyCode RecordingPlatform::read_key() {
  const KeyCode key = record([this] { return machine_.read_key(); },
                             [this](KeyCode k) { record_.key(k, machine_.session_ms()); });
  remember_picture();
  return key;
}

bool RecordingPlatform::read_whole_file(const char *name, void *buffer, uint16_t count) {
  return record([&] { return machine_.read_whole_file(name, buffer, count); },
                [&](bool ok) { record_.file_read(ok, buffer, count); });
}

void RecordingPlatform::breaking() {
  record_.break_at(calls());
  event_done();
}

void RecordingPlatform::exit_program(uint8_t code) {
  const uint64_t ms = machine_.session_ms();
  const VgaScreen &shown = end_picture_.shown(screen());
  if (!record_.finish(code, ms, state_json(code, ms, run_state().high_score), shown.pixels,
                      shown.dac)) {
    std::fprintf(stderr, "krambolo: the recording could not be written whole\n");
    machine_.exit_program(ExitOutputNotWritten);
  }
  machine_.exit_program(code);
  __builtin_unreachable();  // a [[noreturn]] virtual call does not count as one
}
