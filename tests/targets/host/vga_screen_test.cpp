// The hosted screen: every write clipped to its pixels, whatever offset and
// count the machine interface is given.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "targets/host/machine/vga_screen.h"

namespace {

// A screen with a guard on both sides, to see that nothing lands outside.
struct Guarded {
  // Only the guards are filled; the tests count on the screen itself starting with every pixel 0.
  // 0xEE is a value no test writes, so a stray write shows.
  Guarded() {
    std::memset(before, 0xEE, sizeof before);
    std::memset(after, 0xEE, sizeof after);
  }
  uint8_t before[64];
  VgaScreen screen;
  uint8_t after[64];
};

TEST(VgaScreen, WritesAreClippedToTheScreen) {
  struct Case {
    uint16_t offset, count;
    int first, written;  // the pixels that change
  };
  // At 63999 one pixel is left, so a count of 65535 writes 1. Added in 16 bits, 63999 + 65535
  // would wrap to 63998, an end before the start.
  const Case cases[] = {
      {0, 10, 0, 10},   {63990, 10, 63990, 10}, {63999, 2, 63999, 1}, {63999, 65535, 63999, 1},
      {64000, 1, 0, 0}, {64000, 0, 0, 0},       {65535, 65535, 0, 0}, {10, 0, 0, 0},
  };
  // As long as the largest count, so copy() has a source byte for each one asked for, and of
  // fill()'s value, so one check serves both.
  const std::vector<uint8_t> source(65535, 7);
  for (const Case &c : cases) {
    for (int copy = 0; copy < 2; ++copy) {
      Guarded g;
      if (copy)
        g.screen.copy(c.offset, source.data(), c.count);
      else
        g.screen.fill(c.offset, c.count, 7);
      int changed = 0, first = -1;
      for (int i = 0; i < ScreenBytes; ++i) {
        if (g.screen.pixels[i] == 0) continue;
        if (first < 0) first = i;
        ++changed;
      }
      EXPECT_EQ(changed, c.written) << c.offset << " " << c.count << " copy " << copy;
      // With nothing written, first stays -1 and the case's 0 is no position.
      if (c.written) {
        EXPECT_EQ(first, c.first) << c.offset << " " << c.count;
      }
      for (uint8_t b : g.before) ASSERT_EQ(b, 0xEE);
      for (uint8_t b : g.after) ASSERT_EQ(b, 0xEE);
    }
  }
}

TEST(VgaScreen, APixelPastTheEndIsNotWritten) {
  Guarded g;
  g.screen.put(ScreenBytes - 1, 3);
  g.screen.put(ScreenBytes, 3);
  g.screen.put(65535, 3);
  EXPECT_EQ(g.screen.pixels[ScreenBytes - 1], 3);
  for (uint8_t b : g.after) ASSERT_EQ(b, 0xEE);
}

TEST(VgaScreen, TheDacKeepsSixBitsOfEachComponent) {
  VgaScreen screen;
  // The low six bits are kept, not the nearest value: 64 becomes 0, where a clamp would give 63.
  screen.set_dac(255, 0xFF, 64, 63);
  EXPECT_EQ(screen.dac[255][0], 63);
  EXPECT_EQ(screen.dac[255][1], 0);
  EXPECT_EQ(screen.dac[255][2], 63);
}

}  // namespace
