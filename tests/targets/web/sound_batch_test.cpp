// The sound events as the page's sound reads them: each one 16 bytes,
// little-endian, written out by hand here beside what the batch makes. The
// batch's one way out, page_sound_events, is the page's; here it keeps what
// it is handed.
#include "targets/web/sound_batch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

std::vector<uint8_t> handed;
uint32_t handed_count = 0;
double handed_now_us = 0;

}  // namespace

extern "C" void page_sound_events(const uint8_t *bytes, uint32_t count, double now_us) {
  handed.assign(bytes, bytes + count * SoundBatch::RecordBytes);
  handed_count = count;
  handed_now_us = now_us;
}

namespace {

TEST(SoundBatch, EachEventIsItsTimeAsAFloat64ThenTargetAAndBThenFiveZeros) {
  static SoundBatch batch;  // 32 KB of events: not on the stack
  batch.sound_event({1000, TargetOplLpt2, 0xB0, 0x31});
  batch.sound_event({(uint64_t{1} << 40) + 3, TargetMidi, 0x90, 0});
  batch.flush(2500);
  // 1000.0 is 408F400000000000h; 2^40 + 3 is 4270000000003000h.
  const std::vector<uint8_t> bytes = {
      0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x8F, 0x40, 2, 0xB0, 0x31, 0, 0, 0, 0, 0,
      0x00, 0x30, 0x00, 0x00, 0x00, 0x00, 0x70, 0x42, 3, 0x90, 0x00, 0, 0, 0, 0, 0,
  };
  EXPECT_EQ(handed, bytes);
  EXPECT_EQ(handed_count, 2u);
  EXPECT_EQ(handed_now_us, 2500.0);
}

}  // namespace
