// The millisecond clock of a machine that runs in real time (the desktop's
// window, the page), read from the host's microseconds.
#pragma once

#include <stdint.h>

// A PC's timer counts only while the machine runs. A desktop process may be
// stopped (Ctrl+Z), held by a debugger or kept from running by a hung
// compositor, and a browser may hold a page (a long collection, a frozen
// tab); the game would then play out every drop and sweep it missed in one
// pass. So a gap of more than 250 ms between two readings of the clock
// counts as 1 ms: the game goes on where it stood.
inline constexpr uint64_t ClockStallUs = 250000;

class RealTimeClock {
 public:
  void start(uint64_t now_us) {
    running_ = true;
    start_us_ = last_reading_us_ = now_us;
  }
  void stop(uint64_t now_us) {
    stopped_ticks_ = ticks(now_us);
    running_ = false;
  }
  bool running() const { return running_; }

  // Milliseconds since start, modulo 2^32; where the clock stopped while it
  // stands.
  uint32_t ticks(uint64_t now_us) {
    if (!running_) return stopped_ticks_;
    // A host clock never runs back; should one, it stands still instead.
    if (now_us < last_reading_us_) now_us = last_reading_us_;
    if (now_us - last_reading_us_ > ClockStallUs) start_us_ += now_us - last_reading_us_ - 1000;
    last_reading_us_ = now_us;
    return static_cast<uint32_t>((now_us - start_us_) / 1000u);
  }

  // When the millisecond after the one under way begins.
  uint64_t next_tick_us(uint64_t now_us) const {
    return start_us_ + ((now_us - start_us_) / 1000u + 1) * 1000u;
  }

 private:
  bool running_ = false;
  uint64_t start_us_ = 0;
  uint64_t last_reading_us_ = 0;
  uint32_t stopped_ticks_ = 0;
};
