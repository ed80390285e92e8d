// A SoundEventSink that keeps what it is given, for tests of the device
// models.
#pragma once

#include <ostream>
#include <vector>

#include "virtual_pc/sound_event.h"

inline bool operator==(const SoundEvent &x, const SoundEvent &y) {
  return x.time_us == y.time_us && x.target == y.target && x.a == y.a && x.b == y.b;
}

inline std::ostream &operator<<(std::ostream &os, const SoundEvent &e) {
  return os << "{t=" << e.time_us << " target=" << int(e.target) << " a=" << std::hex << int(e.a)
            << " b=" << int(e.b) << std::dec << "}";
}

struct RecordingSink : SoundEventSink {
  std::vector<SoundEvent> events;
  void sound_event(const SoundEvent &event) override { events.push_back(event); }
};
