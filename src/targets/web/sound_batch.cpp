#include "targets/web/sound_batch.h"

#include <cstring>

#include "targets/web/page.h"

// The fields below, in their order, fill a record: time, target, a, b and
// the zeros.
static_assert(sizeof(double) + 3 + 5 == SoundBatch::RecordBytes);

void SoundBatch::sound_event(const SoundEvent &event) {
  // A full batch goes at once, stamped with its last event's time; no event
  // is dropped however long the game goes between two waits.
  if (count_ == Capacity) flush(last_us_);
  uint8_t *record = bytes_ + count_ * RecordBytes;
  const double time_us = static_cast<double>(event.time_us);
  std::memcpy(record + TimeAt, &time_us, sizeof time_us);
  record[TargetAt] = event.target;
  record[AAt] = event.a;
  record[BAt] = event.b;
  std::memset(record + PaddingAt, 0, RecordBytes - PaddingAt);
  last_us_ = time_us;
  ++count_;
}

void SoundBatch::flush(double now_us) {
  if (count_ == 0) return;
  page_sound_events(bytes_, count_, now_us);
  count_ = 0;
}
