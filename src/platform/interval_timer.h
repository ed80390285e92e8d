// A period in milliseconds and the time added toward it. Screens feed elapsed
// clock time in with add and run their work once per true fire, so a pass
// that took long catches up by firing several times.
#pragma once

#include <stdint.h>

struct IntervalTimer {
  uint32_t interval_ms;
  uint32_t accumulated_ms;

  explicit IntervalTimer(uint32_t interval) : interval_ms(interval), accumulated_ms(0) {}

  void add(uint32_t elapsed) { accumulated_ms += elapsed; }

  // Equality does not fire: a 200 ms timer fires once 201 ms have been added.
  bool fire() {
    if (accumulated_ms <= interval_ms) return false;
    accumulated_ms -= interval_ms;
    return true;
  }
};
