// The virtual PC's sound events on their way to the page, in batches handed
// over at each wait: 16 bytes an event, little-endian, as the page's sound
// reads them: float64 time_us, uint8 target, uint8 a, uint8 b, five zeros.
#pragma once

#include <cstdint>

#include "virtual_pc/sound_event.h"

class SoundBatch : public SoundEventSink {
 public:
  static constexpr uint32_t RecordBytes = 16;
  // Where each field of a record starts.
  static constexpr uint32_t TimeAt = 0, TargetAt = 8, AAt = 9, BAt = 10, PaddingAt = 11;
  static constexpr uint32_t Capacity = 2048;

  void sound_event(const SoundEvent &event) override;
  // The events so far to the page, stamped with now_us; the batch empties.
  void flush(double now_us);

 private:
  alignas(8) uint8_t bytes_[Capacity * RecordBytes] = {};
  uint32_t count_ = 0;
  double last_us_ = 0;
};
