/*
 * Feeds elapsed milliseconds to an IntervalTimer and counts how often fire() succeeds. A firing
 * needs strictly more than one period and takes one period off, so the rest carries over to later
 * calls.
 */
#include "platform/interval_timer.h"

#include <gtest/gtest.h>

namespace {

int fire_count(IntervalTimer &timer) {
  int fired = 0;
  while (timer.fire()) ++fired;
  return fired;
}

TEST(IntervalTimer, EqualityDoesNotFire) {
  IntervalTimer timer(10);
  timer.add(10);
  EXPECT_FALSE(timer.fire());
  EXPECT_EQ(timer.accumulated_ms, 10u);  // a false fire changes nothing
  timer.add(1);
  EXPECT_EQ(fire_count(timer), 1);
  EXPECT_EQ(timer.accumulated_ms, 1u);
}

TEST(IntervalTimer, CatchesUpByFiringSeveralTimes) {
  IntervalTimer timer(10);
  timer.add(30);
  // 30 and 20 exceed the period of 10, but the 10 then left does not, hence two firings.
  EXPECT_EQ(fire_count(timer), 2);
  EXPECT_EQ(timer.accumulated_ms, 10u);
}

TEST(IntervalTimer, KeepsTheRemainderSoNoTimeIsLost) {
  IntervalTimer timer(200);
  int fired = 0;
  for (int pass = 0; pass < 100; ++pass) {
    timer.add(37);
    fired += fire_count(timer);
  }
  // 3700 ms: 18 firings, and the 19th needs more than 3800.
  EXPECT_EQ(fired, 18);
  EXPECT_EQ(timer.accumulated_ms, 100u);
}

TEST(IntervalTimer, ElapsedTimeAcrossTheClockWrap) {
  const uint32_t last = 0xFFFFFFF0u;  // 2^32 - 16
  const uint32_t now = 16;
  IntervalTimer timer(10);
  // Unsigned subtraction wraps modulo 2^32, so 16 - (2^32 - 16) gives the true distance of 32.
  // Three firings then leave 2.
  timer.add(now - last);
  EXPECT_EQ(timer.accumulated_ms, 32u);
  EXPECT_EQ(fire_count(timer), 3);
  EXPECT_EQ(timer.accumulated_ms, 2u);
}

}  // namespace
