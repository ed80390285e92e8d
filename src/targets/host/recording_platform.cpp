#include "targets/host/recording_platform.h"

#include <cstdio>

#include "screens/run_state.h"
#include "targets/host/state_json.h"

void RecordingPlatform::remember_picture() {
  end_picture_.remember(screen().framebuffer, screen().dac);
}

void RecordingPlatform::set_video_mode(uint8_t mode) {
  end_picture_.video_mode(mode);
  machine_.set_video_mode(mode);
}

void RecordingPlatform::wait_retrace() {
  remember_picture();
  machine_.wait_retrace();
}

uint32_t RecordingPlatform::read_ticks() {
  const uint32_t ticks = machine_.read_ticks();
  record_.ticks(ticks);
  return ticks;
}

uint16_t RecordingPlatform::key_ready() {
  const uint16_t ready = machine_.key_ready();
  record_.key_ready(ready);
  if (ready) remember_picture();
  return ready;
}

KeyCode RecordingPlatform::read_key() {
  const KeyCode key = machine_.read_key();
  record_.key(key, machine_.session_ms());
  remember_picture();
  return key;
}

bool RecordingPlatform::read_whole_file(const char *name, void *buffer, uint16_t count) {
  const bool ok = machine_.read_whole_file(name, buffer, count);
  record_.file_read(ok, buffer, count);
  return ok;
}

void RecordingPlatform::exit_program(int16_t code) {
  const int exit_code = code & 0xFF;
  const uint64_t ms = machine_.session_ms();
  const HostPlatform &shown = screen();
  if (!record_.finish(exit_code, ms, state_json(exit_code, ms, run_state().high_score),
                      end_picture_.pixels(shown.framebuffer), end_picture_.dac(shown.dac)))
    std::fprintf(stderr, "krambolo: the recording could not be written whole\n");
  machine_.exit_program(code);
  __builtin_unreachable();  // a [[noreturn]] virtual call does not count as one
}
