// The one clock of the desktop target: monotonic, in microseconds, shared by
// the game thread (tick clock, frame pacing, sound event stamps) and the audio
// thread (placing those events in the sample stream).
#pragma once

#include <cstdint>
#include <ctime>

inline uint64_t monotonic_us() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

// Sleeps until the monotonic clock reads at least deadline_us; a signal cuts
// the sleep short (the caller looks at its flags and decides).
inline void sleep_until_us(uint64_t deadline_us) {
  timespec ts;
  ts.tv_sec = static_cast<time_t>(deadline_us / 1000000u);
  ts.tv_nsec = static_cast<long>(deadline_us % 1000000u) * 1000;
  clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr);
}
