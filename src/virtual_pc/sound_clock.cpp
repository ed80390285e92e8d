/*
 * Keeps the offset from machine to renderer time: arrive() sets or shifts it and notes the frame
 * start before which place() puts no event.
 */
#include "virtual_pc/sound_clock.h"

bool SoundClock::arrive(int64_t now_us, int64_t start_us) {
  start_us_ = start_us;
  const int64_t ideal = start_us + latency_us_ - now_us;
  const int64_t gap = ideal - offset_us_;
  if (!anchored_ || gap > MaxJumpUs || gap < -MaxJumpUs) {
    offset_us_ = ideal;
    drift_us_ = 0;
    anchored_ = true;
    return true;
  }
  // Arrivals come with jitter; follow their average.
  drift_us_ += (gap - drift_us_) / 32;
  // Integer division stalls a rising average 31 short of a steady gap: 2031 us stops at 2000 and
  // moves nothing, 2032 reaches 2001.
  if (drift_us_ <= MaxDriftUs && drift_us_ >= -MaxDriftUs) return false;
  offset_us_ += drift_us_;
  drift_us_ = 0;
  return true;
}

int64_t SoundClock::place(int64_t time_us) {
  int64_t at = mapped(time_us);
  if (at < start_us_) at = start_us_;
  if (at < last_us_) at = last_us_;
  last_us_ = at;
  return at;
}
