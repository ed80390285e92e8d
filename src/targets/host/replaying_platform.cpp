#include "targets/host/replaying_platform.h"

#include <cstdio>

ReplayingPlatform::ReplayingPlatform(SessionMachine &machine, SessionReplay &replay)
    : PlatformLayer(machine), replay_(replay) {
  machine.watch_end(this);
}

uint32_t ReplayingPlatform::read_ticks() {
  machine_.read_begins();
  const uint32_t ticks = replay_.ticks();
  machine_.answered_ticks(ticks);
  return ticks;
}

uint16_t ReplayingPlatform::key_ready() {
  machine_.read_begins();
  const uint16_t ready = replay_.key_ready();
  machine_.answered_key_ready(ready);
  return ready;
}

KeyCode ReplayingPlatform::read_key() {
  machine_.read_begins();
  uint64_t at_ms = 0;
  const KeyCode key = replay_.key(at_ms);
  machine_.answered_key(key, at_ms);
  return key;
}

bool ReplayingPlatform::read_whole_file(const char *, void *buffer, uint16_t count) {
  machine_.read_begins();
  return replay_.file_read(buffer, count);
}

void ReplayingPlatform::write_whole_file(const char *, const void *, uint16_t) {
  machine_.read_begins();
}

uint64_t ReplayingPlatform::session_ms_at_end(uint64_t own_ms) {
  return replay_.at_end() ? replay_.session_ms() : own_ms;
}

int ReplayingPlatform::exit_code_at_end(int exit_code) {
  if (!replay_.diverged()) return exit_code;
  std::fprintf(stderr, "krambolo: the replay went another way than the recorded session\n");
  return 3;
}
