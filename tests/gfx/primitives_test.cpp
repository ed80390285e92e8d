/*
 * Draws shapes on a screen prepared with the Untouched marker, then checks both the pixels that
 * changed and those that kept it. Counting written pixels catches stray output that spot checks
 * would miss. The later tests pass areas that are empty, negative or far too large and expect only
 * the part on the 320 by 200 screen to be drawn.
 */
#include "gfx/framebuffer.h"
#include "gfx_fixture.h"

namespace {

using Primitives = GfxTest;

TEST_F(Primitives, BorderOfThicknessFiveCoversTheFrameAndNothingElse) {
  draw_border(5, 63);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      bool frame = y < 5 || y >= 195 || x < 5 || x >= 315;
      ASSERT_EQ(pixel(x, y), frame ? 63 : Untouched) << x << "," << y;
    }
  }
}

TEST_F(Primitives, CornersAtInsetZero) {
  draw_corners(1, 2, 0);
  struct Case {
    int x, y, colour;
  };
  // The corners are mirror images: the pixel at (5, 0) returns at 319 - 5 = 314 on the right, and
  // (0, 5) at 199 - 5 = 194 at the bottom.
  const Case cases[] = {
      {0, 0, 1},         {319, 0, 1},       {0, 199, 1},           {319, 199, 1},
      {5, 0, 2},         {0, 5, 2},         {314, 0, 2},           {319, 5, 2},
      {5, 199, 2},       {0, 194, 2},       {314, 199, 2},         {319, 194, 2},
      {4, 1, Untouched}, {1, 4, Untouched}, {315, 198, Untouched}, {6, 0, Untouched},
  };
  for (const Case &c : cases) EXPECT_EQ(pixel(c.x, c.y), c.colour) << c.x << "," << c.y;
  // 17 ink entries in four copies.
  EXPECT_EQ(count_written(), 68);
}

TEST_F(Primitives, CornersInsetLikeTheTitleScreen) {
  draw_corners(63, 8, 5);
  EXPECT_EQ(pixel(5, 5), 63);
  EXPECT_EQ(pixel(314, 194), 63);
  // The inset moves the whole pattern, so the second colour, at x 5 without an inset, now lies at
  // 5 + 5 = 10.
  EXPECT_EQ(pixel(10, 5), 8);
  EXPECT_EQ(pixel(4, 4), Untouched);
}

TEST_F(Primitives, FillRectCoversExactlyItsArea) {
  fill_rect(10, 20, 30, 5, 7);
  EXPECT_TRUE(only_rect_written(10, 20, 30, 5));
}

TEST_F(Primitives, EmptyRectanglesWriteNothing) {
  fill_rect(10, 10, 0, 5, 7);
  fill_rect(10, 10, 5, 0, 7);
  // A negative width counts as empty; it does not extend the area to the left.
  fill_rect(10, 10, -5, 5, 7);
  draw_vline(10, 10, 0, 7);
  draw_border(0, 7);
  EXPECT_EQ(count_written(), 0);
}

TEST_F(Primitives, VlineCoversItsColumn) {
  draw_vline(7, 3, 10, 16);
  EXPECT_TRUE(only_rect_written(7, 3, 1, 10));
}

// Out-of-contract areas are cut to the screen; the sanitizer build would
// report any write outside the 64000 bytes.
TEST_F(Primitives, BadAreasAreClippedToTheScreen) {
  struct Case {
    int x, y, w, h;
    int cx, cy, cw, ch;  // the part that lands on the screen
  };
  // Edges need more than 16 bits: 32767 + 32767 is 65534, which would turn negative in an int16_t.
  // The area from -100 with width 32767 ends at 32667 and is cut to the full 320 columns, while
  // the one from -32768 ends at -1 and shows nothing.
  const Case cases[] = {
      {-5, -5, 10, 10, 0, 0, 5, 5},
      {315, 195, 10, 10, 315, 195, 5, 5},
      {-32768, 0, 32767, 3, 0, 0, 0, 0},
      {0, 199, 320, 32767, 0, 199, 320, 1},
      {32767, 32767, 32767, 32767, 0, 0, 0, 0},
      {-100, 50, 32767, 2, 0, 50, 320, 2},
      {320, 0, 5, 5, 0, 0, 0, 0},
      {0, 200, 5, 5, 0, 0, 0, 0},
  };
  for (const Case &c : cases) {
    // Called by hand to bring back the untouched screen, since each case checks the whole of it.
    SetUp();
    fill_rect(int16_t(c.x), int16_t(c.y), int16_t(c.w), int16_t(c.h), 7);
    EXPECT_TRUE(only_rect_written(c.cx, c.cy, c.cw, c.ch)) << c.x << "," << c.y;
  }
  SetUp();
  draw_vline(-1, 0, 10, 7);
  draw_vline(320, 0, 10, 7);
  draw_vline(5, 190, 32767, 7);
  EXPECT_TRUE(only_rect_written(5, 190, 1, 10));
  SetUp();
  draw_corners(1, 2, 30000);
  draw_corners(1, 2, -3);
  // A border thicker than half the screen closes over the middle, so all 320 * 200 = 64000 pixels
  // are written.
  draw_border(32767, 4);
  EXPECT_EQ(count_written(), 64000);
}

TEST_F(Primitives, ClearScreenZeroesEveryPixelAndLeavesTheDac) {
  screen().dac[5][0] = 33;
  clear_screen();
  // Zero differs from the Untouched marker, so cleared pixels count as written.
  EXPECT_EQ(count_written(), 64000);
  for (uint8_t p : screen().pixels) ASSERT_EQ(p, 0);
  EXPECT_EQ(screen().dac[5][0], 33);
}

TEST_F(Primitives, SetDacColourWritesOneEntry) {
  set_dac_colour(200, 1, 2, 63);
  EXPECT_EQ(screen().dac[200][0], 1);
  EXPECT_EQ(screen().dac[200][1], 2);
  EXPECT_EQ(screen().dac[200][2], 63);
}

TEST_F(Primitives, PixelAccessOffTheScreenIsHarmless) {
  fb_put(-1, 0, 1);
  // In a linear buffer x 320 of row 0 would be the first pixel of row 1, so x needs its own check
  // besides the buffer's length.
  fb_put(320, 0, 1);
  fb_put(0, 200, 1);
  fb_fill_row(-10, 0, 5, 1);
  EXPECT_EQ(count_written(), 0);
  fb_put(319, 199, 9);
  EXPECT_EQ(screen().pixel(319, 199), 9);
}

}  // namespace
