#include <gtest/gtest.h>

#include "platform/clock.h"
#include "support/test_platform.h"

namespace {

struct WaitCase {
  uint32_t start_ticks;
  uint32_t ms;
  int reads;  // read_ticks calls: the end time, then one per poll
  int idles;  // one between polls that found the end not yet reached
};

class WaitMs : public testing::TestWithParam<WaitCase> {};

// The clock moves 1 ms per reading, so a wait of n ms reads n + 1 times.
TEST_P(WaitMs, WaitsForTheRetraceThenPollsTheClockIdlingBetween) {
  const WaitCase c = GetParam();
  TestPlatform &p = test_platform();
  p.ticks = c.start_ticks;
  p.ticks_step = 1;
  int reads_before_retrace = -1;
  p.on_retrace = [&] { reads_before_retrace = static_cast<int>(p.ticks - c.start_ticks); };
  wait_ms(c.ms);
  EXPECT_EQ(p.retraces, 1);
  EXPECT_EQ(reads_before_retrace, 0);
  EXPECT_EQ(static_cast<int>(p.ticks - c.start_ticks), c.reads);
  EXPECT_EQ(p.idles, c.idles);
}

INSTANTIATE_TEST_SUITE_P(Cases, WaitMs,
                         testing::Values(WaitCase{0, 0, 2, 0}, WaitCase{0, 1, 2, 0},
                                         WaitCase{100, 3, 4, 2}, WaitCase{5, 1000, 1001, 999},
                                         // The count wraps during the wait: still the
                                         // full length.
                                         WaitCase{0xFFFFFFFEu, 5, 6, 4},
                                         WaitCase{0xFFFFFC18u, 1000, 1001, 999}));

}  // namespace
