/*
 * Checks fill_backdrop against its formulas, its clipping and its use of the machine speed. A
 * pixel's colour is a base set by the shade plus an offset computed from its screen position, so
 * single pixels can be sampled and separate fills must meet without a seam. Where whole pictures
 * are compared, the first is copied out and SetUp wipes the screen before the second is drawn.
 */
#include "gfx/backdrop.h"

#include <cstring>

#include "gfx/framebuffer.h"
#include "gfx_fixture.h"

namespace {

using Backdrop = GfxTest;

uint8_t backdrop_at(int x, int y, uint16_t kind, uint8_t shade) {
  fill_backdrop(int16_t(x), int16_t(y), 1, 1, kind, shade);
  return test_platform().pixel(x, y);
}

TEST_F(Backdrop, FormulasAtSamplePoints) {
  struct Case {
    int x, y;
    uint16_t kind;
    int offset;  // from the shade's base colour
  };
  const Case cases[] = {
      {0, 0, Xor, 48},
      {1, 0, Xor, 49},
      {319, 199, Xor, ((351 ^ 215) & 63)},
      {160, 100, Rings, 20},
      {161, 100, Rings, 20},
      {0, 0, Rings, 3},      // f = 34: index 29 mod 16 = 13
      {160, 68, Rings, 10},  // f = 1: index 14
      {5, 3, Diagonal, 8},
      {0, 0, Diagonal, 0},
      {63, 0, Diagonal, 56},
      {64, 0, Diagonal, 0},
      {7, 200 - 1, Diagonal, (206 & 56)},
      {0, 0, Flat, 32},
      {200, 150, Flat, 32},
      {3, 3, 5, 32},
      {3, 3, 0xFFFF, 32},
  };
  for (const Case &c : cases) {
    for (uint8_t shade : {0, 1}) {
      // Shade 0 counts from colour 16 and shade 1 from colour 81.
      int base = shade ? 81 : 16;
      EXPECT_EQ(backdrop_at(c.x, c.y, c.kind, shade), base + c.offset)
          << c.x << "," << c.y << " kind " << c.kind << " shade " << int(shade);
    }
  }
}

TEST_F(Backdrop, RingsFollowTheRingTableOverTheWholeScreen) {
  fill_backdrop(0, 0, 320, 200, Rings, 0);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      // The shift makes f the squared distance in units of 1024. It is at most 34, at the corner
      // (0, 0), so 63 - f stays positive.
      int32_t f = ((x - 160) * (x - 160) + (y - 100) * (y - 100)) >> 10;
      ASSERT_EQ(pixel(x, y), 16 + RingTable[(63 - f) % 16]) << x << "," << y;
    }
  }
}

TEST_F(Backdrop, RingsAreDiagonalOnMediumAndSlow) {
  for (uint8_t speed : {SpeedMedium, SpeedSlow}) {
    settings.machine_speed = speed;
    fill_backdrop(0, 0, 320, 200, Diagonal, 1);
    std::vector<uint8_t> diagonal(screen().pixels, screen().pixels + 64000);
    SetUp();
    // SetUp has put the speed back to fast, so it must be set again.
    settings.machine_speed = speed;
    fill_backdrop(0, 0, 320, 200, Rings, 1);
    EXPECT_EQ(std::memcmp(diagonal.data(), screen().pixels, 64000), 0) << int(speed);
  }
}

// The pattern depends only on the screen position, so pieces join up.
TEST_F(Backdrop, NeighbouringFillsJoinWithoutSeams) {
  for (uint16_t kind : {Xor, Rings, Diagonal}) {
    fill_backdrop(0, 0, 320, 200, kind, 0);
    std::vector<uint8_t> whole(screen().pixels, screen().pixels + 64000);
    SetUp();
    fill_backdrop(0, 0, 133, 200, kind, 0);
    // The split at 133 and 77 falls inside the 8-pixel diagonal bands, so a pattern that started
    // at the area's own corner would show.
    fill_backdrop(133, 0, 187, 77, kind, 0);
    fill_backdrop(133, 77, 187, 123, kind, 0);
    EXPECT_EQ(std::memcmp(whole.data(), screen().pixels, 64000), 0) << kind;
  }
}

TEST_F(Backdrop, BadAreasAreClippedToTheScreen) {
  fill_backdrop(-10, -10, 20, 20, Rings, 0);
  EXPECT_TRUE(only_rect_written(0, 0, 10, 10));
  // The value is that of the screen position (0, 0), not of the requested corner (-10, -10).
  EXPECT_EQ(pixel(0, 0), 16 + 3);
  SetUp();
  // 310 + 32767 does not fit in 16 bits, so the right edge must be worked out in a wider type.
  fill_backdrop(310, 190, 32767, 32767, Xor, 1);
  EXPECT_TRUE(only_rect_written(310, 190, 10, 10));
  SetUp();
  // This area ends at -32768 + 32767 = -1, just off the screen.
  fill_backdrop(-32768, -32768, 32767, 32767, Diagonal, 0);
  fill_backdrop(0, 0, -5, 10, Flat, 0);
  fill_backdrop(320, 0, 5, 10, Flat, 0);
  EXPECT_EQ(count_written(), 0);
}

TEST_F(Backdrop, NextBackgroundCyclesThroughThreeKinds) {
  const uint16_t expected[] = {1, 2, 0, 1};
  for (uint16_t want : expected) {
    next_background();
    EXPECT_EQ(background_index, want);
  }
}

}  // namespace
