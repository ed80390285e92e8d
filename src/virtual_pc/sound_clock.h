// When a timed sound event plays: machine time maps to renderer time (the
// microseconds of samples made) through an offset, set at the first arrival
// so that sound made at machine time "now" plays one latency after the frame
// the renderer is about to make. The latency covers whatever holds an event
// up on its way (the audio device's buffer, a page's batching, a late
// wake-up), so every event is known before its frame is made. The two
// clocks drift apart a little; the offset follows their average, and moves
// only once they have really moved apart. A gap too large for drift (the
// audio stood still while the machine ran, or the other way round) maps
// afresh, as at the first arrival.
//
// The desktop's audio callback and the page's sound worklet both place
// their events through this one rule.
#pragma once

#include <stdint.h>

inline constexpr int SampleRate = 48000;

// Frame n covers [n, n + 1) / 48000 s, so an event belongs to the frame that
// holds its microsecond: floor(t * 48000 / 10^6) = floor(t * 6 / 125).
inline uint64_t frame_of(uint64_t time_us) { return time_us * 6 / 125; }
// The start of frame n, in whole µs.
inline int64_t frames_to_us(uint64_t frames) {
  return static_cast<int64_t>(frames * 1000000u / SampleRate);
}

// Room for the audio thread (or the page) waking late.
inline constexpr int64_t LatencyMarginUs = 5000;
// A drift of the audio clock against the machine's beyond this is taken up
// by moving the mapping.
inline constexpr int64_t MaxDriftUs = 2000;
// A gap beyond this is no drift: the mapping starts afresh.
inline constexpr int64_t MaxJumpUs = 100000;

class SoundClock {
 public:
  constexpr explicit SoundClock(int64_t latency_us = 0) : latency_us_(latency_us) {}

  // The renderer is about to make the frame that starts at start_us, and
  // now_us is the machine's time of the events now known. True when the
  // mapping was set or moved.
  bool arrive(int64_t now_us, int64_t start_us);
  // Where an event of machine time time_us falls, before the clamping of
  // place(): the renderer's µs.
  int64_t mapped(int64_t time_us) const { return time_us + offset_us_; }
  // The renderer's µs an event plays at, events taken in their order: late
  // ones (held up on the way, or the mapping moved) play at once, in order.
  int64_t place(int64_t time_us);

  int64_t offset_us() const { return offset_us_; }
  int64_t latency_us() const { return latency_us_; }

 private:
  int64_t latency_us_;
  int64_t offset_us_ = 0;
  int64_t drift_us_ = 0;
  int64_t start_us_ = 0;
  int64_t last_us_ = 0;
  bool anchored_ = false;
};
