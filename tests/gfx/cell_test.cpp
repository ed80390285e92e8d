/*
 * Checks how draw_cell paints one grid cell. Occupied kinds go through the current block pattern
 * and a colour map, while the empty kind shows the backdrop, which depends on the machine speed,
 * the background index and the sweeper. The tests set these globals directly after SetUp has put
 * them back to their start values.
 */
#include "gfx/framebuffer.h"
#include "gfx/game_screen.h"
#include "gfx_fixture.h"

namespace {

using Cells = GfxTest;

TEST_F(Cells, CellsCoverTheirSquare) {
  struct Case {
    int column, row, x, y;
  };
  // A cell is 10 pixels square and the grid starts at (5, 35), so column 3, row 7 begins at 5 + 30
  // = 35 and 35 + 70 = 105.
  const Case cases[] = {{0, 0, 5, 35}, {15, 13, 155, 165}, {3, 7, 35, 105}};
  for (const Case &c : cases) {
    for (uint8_t kind = 0; kind <= 6; ++kind) {
      for (uint8_t speed : {SpeedFast, SpeedMedium, SpeedSlow}) {
        SetUp();
        // Set after SetUp, which would put the speed back to fast.
        settings.machine_speed = speed;
        // The sweeper flag is on for the empty kind only, so its sweeper drawing is held to the
        // square too.
        draw_cell(int16_t(c.column), int16_t(c.row), kind == 0, kind);
        EXPECT_TRUE(only_rect_written(c.x, c.y, 10, 10))
            << c.column << "," << c.row << " kind " << int(kind) << " speed " << int(speed);
      }
    }
  }
}

TEST_F(Cells, KindsOutsideTheRangeDrawNothing) {
  for (int kind : {7, 8, 100, 255}) draw_cell(4, 4, false, uint8_t(kind));
  EXPECT_EQ(count_written(), 0);
}

// Each kind's colours for the pattern values 0..3.
TEST_F(Cells, OccupiedKindsMapThePattern) {
  struct Case {
    uint8_t kind;
    uint8_t map[4];
  };
  const Case cases[] = {
      {1, {81, 1, 3, 5}}, {2, {81, 2, 4, 6}}, {3, {81, 1, 1, 1}},
      {4, {81, 2, 2, 2}}, {5, {1, 3, 3, 3}},  {6, {2, 4, 4, 4}},
  };
  for (uint16_t pattern = 0; pattern < 5; ++pattern) {
    block_pattern_index = pattern;
    // Drawing uses the unpacked copy, so a new index has no effect until the pattern is loaded.
    load_block_pattern();
    for (const Case &c : cases) {
      // The sweeper changes only empty cells; occupied ones must look the same with and without
      // it.
      for (bool sweeper : {false, true}) {
        draw_cell(2, 5, sweeper, c.kind);
        for (int r = 0; r < 10; ++r) {
          for (int col = 0; col < 10; ++col) {
            uint8_t value = current_block_pattern.pixels[r * 10 + col];
            ASSERT_EQ(pixel(25 + col, 85 + r), c.map[value])
                << "pattern " << pattern << " kind " << int(c.kind) << " at " << col << "," << r;
          }
        }
      }
    }
  }
}

TEST_F(Cells, EmptyCellInTheSweeperColumn) {
  struct Case {
    uint8_t speed;
    uint16_t background;
  };
  const Case cases[] = {
      {SpeedFast, Xor}, {SpeedFast, Rings}, {SpeedMedium, Diagonal}, {SpeedMedium, Rings}};
  for (const Case &c : cases) {
    SetUp();
    settings.machine_speed = c.speed;
    background_index = c.background;
    draw_cell(0, 0, true, 0);
    // On medium speed the swept cell is filled flat, whatever the background index says.
    uint16_t kind = c.speed == SpeedMedium ? uint16_t(Flat) : c.background;
    for (int r = 0; r < 10; ++r) {
      // The left pixel column is the sweeper's line in colour 16; the other nine show the shade 1
      // backdrop.
      ASSERT_EQ(pixel(5, 35 + r), 16);
      for (int col = 1; col < 10; ++col) {
        // Read before the next call, which paints the reference colour over the same pixel.
        uint8_t drawn = pixel(5 + col, 35 + r);
        fill_backdrop(int16_t(5 + col), int16_t(35 + r), 1, 1, kind, 1);
        ASSERT_EQ(drawn, pixel(5 + col, 35 + r)) << int(c.speed) << " kind " << kind;
        ASSERT_GE(drawn, 81);
      }
    }
  }
}

TEST_F(Cells, EmptyCellOnSlowIsFlatWithoutTheSweeper) {
  settings.machine_speed = SpeedSlow;
  for (bool sweeper : {false, true}) {
    draw_cell(15, 13, sweeper, 0);
    for (int r = 0; r < 10; ++r) {
      // Colour 48 is 16 + 32, the Flat colour of shade 0.
      for (int col = 0; col < 10; ++col) ASSERT_EQ(pixel(155 + col, 165 + r), 48);
    }
  }
}

TEST_F(Cells, EmptyCellOutsideTheSweeperIsTheDimBackdrop) {
  background_index = Xor;
  draw_cell(1, 1, false, 0);
  // Xor at (15, 45): ((47) ^ (61)) & 63 = 18.
  EXPECT_EQ(pixel(15, 45), 81 + 18);
  // One pixel lower gives 47 ^ 62 = 17, so a fill in a single colour cannot pass both checks.
  EXPECT_EQ(pixel(15, 46), 81 + ((47 ^ 62) & 63));
}

}  // namespace
