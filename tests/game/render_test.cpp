/*
 * Checks which cells Playfield::render reports, in what order and with which kind. Render takes a
 * plain function, so record appends every call to the file-level list painted, which each test
 * compares with an expected list. Rendering consumes the Dirty flags, so a test renders once and
 * clears the list when it wants to see only later changes.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "board.h"
#include "game/playfield.h"

namespace {

struct Painted {
  int x, y;
  bool in_sweeper_column;
  // An int prints as a number in a failure message, where a uint8_t would be streamed as a
  // character.
  int kind;
  bool operator==(const Painted &) const = default;
};

void PrintTo(const Painted &p, std::ostream *out) {
  *out << "(" << p.x << "," << p.y << (p.in_sweeper_column ? " sweeper" : "") << " kind " << p.kind
       << ")";
}

std::vector<Painted> painted;

void record(int16_t x, int16_t y, bool in_sweeper_column, uint8_t kind) {
  painted.push_back({x, y, in_sweeper_column, kind});
}

class Render : public testing::Test {
 protected:
  // The list outlives a test, so calls left from the previous one must go.
  void SetUp() override { painted.clear(); }
};

TEST_F(Render, ANewPlayfieldPaintsEveryCellOnceInReadingOrder) {
  Playfield field;
  field.render(record);
  ASSERT_EQ(painted.size(), 224u);
  for (int i = 0; i < 224; ++i) {
    // The new piece stands at row -1, so its top half is above the grid and only columns 7 and 8
    // of row 0 are covered.
    const int x = i % 16, y = i / 16;
    // Only the bottom cells of the first piece (2 2, at row 0) show.
    const int kind = y == 0 && (x == 7 || x == 8) ? KindColourB : KindEmpty;
    EXPECT_EQ(painted[i], (Painted{x, y, x == 0, kind})) << i;
  }
  painted.clear();
  field.render(record);
  EXPECT_TRUE(painted.empty());
}

TEST_F(Render, KindsForPlainSquareAndSweptCells) {
  Playfield field;
  clear_board(field);
  field.sweeper_column = 15;
  const CellFlags cells[] = {
      0, 1, 2, InSquare | 1, InSquare | 2, InSquare | Swept | 1, InSquare | Swept | 2, Swept | 1};
  // The last value is Swept without InSquare and still shows as swept. It lies at (7, 0), where a
  // new piece would show, so clear_board must leave no piece there.
  for (size_t i = 0; i < std::size(cells); ++i) field.cells[i] = cells[i] | Dirty;
  field.render(record);
  const std::vector<Painted> expected = {
      {0, 0, false, KindEmpty},   {1, 0, false, KindColourA}, {2, 0, false, KindColourB},
      {3, 0, false, KindSquareA}, {4, 0, false, KindSquareB}, {5, 0, false, KindSweptA},
      {6, 0, false, KindSweptB},  {7, 0, false, KindSweptA},
  };
  EXPECT_EQ(painted, expected);
  for (int i = 0; i < 8; ++i) EXPECT_FALSE(field.cells[i] & Dirty);
}

TEST_F(Render, ThePieceShowsItsPlainColourOverAnyCellAndKeepsTheSweeperFlag) {
  Playfield field;
  clear_board(field);
  field.current->column = 4;  // entry 0: 1 1 over 2 2
  field.current->row = 6;
  // Of the four cells under the piece only (4, 6) and (5, 7) are dirty, so only those two are
  // painted.
  field.cells[6 * 16 + 4] = InSquare | Swept | 2 | Dirty;
  field.cells[7 * 16 + 5] = InSquare | 1 | Dirty;
  field.cells[7 * 16 + 6] = InSquare | 1 | Dirty;
  field.sweeper_column = 5;
  field.render(record);
  const std::vector<Painted> expected = {
      {4, 6, false, KindColourA},
      {5, 7, true, KindColourB},
      {6, 7, false, KindSquareA},
  };
  EXPECT_EQ(painted, expected);
}

TEST_F(Render, PaintsOnlyDirtyCells) {
  Playfield field;
  field.render(record);
  painted.clear();
  field.set_colour(3, 13, 1);
  field.move_piece(+1);  // entry 0 at row -1: cells (7..9, 0)
  field.render(record);
  // Row 0 comes before row 13 although the cell at (3, 13) was changed first: the order follows
  // the grid, not the changes.
  const std::vector<Painted> expected = {
      {7, 0, false, KindEmpty},
      {8, 0, false, KindColourB},
      {9, 0, false, KindColourB},
      {3, 13, false, KindColourA},
  };
  EXPECT_EQ(painted, expected);
}

}  // namespace
