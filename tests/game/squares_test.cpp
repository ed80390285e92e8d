/*
 * Checks the grid below the rules of play: cell access, gravity and the marking of one-colour
 * squares. Boards are written as rows of text, where a and b are the colours and a dot is empty,
 * and read back in the same form. Dirty flags are tested along with the results because they
 * decide what gets repainted. Many tests therefore call clear_dirty between the setup and the step
 * they measure, or the marks from the setup would hide what that step did.
 */
#include <gtest/gtest.h>

#include "board.h"
#include "game/playfield.h"

namespace {

using Rows = std::vector<std::string>;

TEST(Grid, CellIndexAndReadsOutsideTheGrid) {
  Playfield field;
  EXPECT_EQ(field.cell_index(0, 0), 0);
  // The index is y * 16 + x, so the last cell is 13 * 16 + 15 = 223.
  EXPECT_EQ(field.cell_index(15, 13), 223);
  EXPECT_EQ(field.cell_index(3, 2), 35);
  // One step past each edge. A check on the index alone would miss (16, 0), which works out as 16
  // and is really the cell (0, 1).
  for (auto [x, y] : {std::pair{-1, 0}, {16, 0}, {0, -1}, {0, 14}}) {
    EXPECT_EQ(field.cell_index(x, y), -1) << x << "," << y;
    EXPECT_EQ(field.colour_at(x, y), 0);
    EXPECT_FALSE(field.in_square(x, y));
  }
}

TEST(Grid, WritesOutsideTheGridTouchNothing) {
  Playfield field;
  clear_board(field);
  field.set_colour(-1, 0, 1);
  // Unchecked, this would be index 13 * 16 + 16 = 224, one past the last cell.
  field.set_colour(16, 13, 2);
  field.set_in_square(0, 14);
  field.set_dirty(0, -1);
  for (CellFlags cell : field.cells) ASSERT_EQ(cell, 0);
}

TEST(Grid, SetColourMarksDirtyOnlyOnAChangeAndKeepsTheFlags) {
  Playfield field;
  clear_board(field);
  field.cells[0] = InSquare | Swept | 1;
  field.set_colour(0, 0, 1);
  // Writing the colour a cell already has must not cause a repaint, so Dirty stays off.
  EXPECT_EQ(field.cells[0], InSquare | Swept | 1);
  field.set_colour(0, 0, 2);
  EXPECT_EQ(field.cells[0], InSquare | Swept | Dirty | 2);
}

TEST(Gravity, AStackOverOneGapFallsTogetherInOnePass) {
  Playfield field;
  clear_board(field);
  // The five rows fill rows 9 to 13, with the gap in row 13. All four cells must move in the one
  // pass; looking at them from the top down would find each upper cell still blocked and move only
  // the lowest.
  put_rows(field, 9, {"a", "b", "a", "b", "."});
  field.gravity();
  EXPECT_EQ(colour_rows(field), bottom({"a", "b", "a", "b"}));
}

TEST(Gravity, AGapOfThreeClosesInThreeTicks) {
  Playfield field;
  clear_board(field);
  // The stack fills rows 7 to 10, which leaves rows 11, 12 and 13 open: one row per tick makes
  // three ticks.
  put_rows(field, 7, {".b", ".a", ".b", ".a"});
  for (int tick = 0; tick < 2; ++tick) field.gameplay_tick();
  EXPECT_NE(colour_rows(field), bottom({".b", ".a", ".b", ".a"}));
  field.gameplay_tick();
  EXPECT_EQ(colour_rows(field), bottom({".b", ".a", ".b", ".a"}));
  // The last fall left its own marks, so they are cleared to show that a settled stack adds none.
  clear_dirty(field);
  field.gameplay_tick();
  EXPECT_TRUE(dirty_cells(field).empty());
}

TEST(Gravity, MarksTheCellsLeftAndEnteredDirty) {
  Playfield field;
  clear_board(field);
  put_rows(field, 12, {"..a"});
  field.gravity();
  // The emptied cell needs a repaint as much as the filled one, or the old block would stay on
  // screen.
  EXPECT_EQ(dirty_cells(field), (std::vector<std::pair<int, int>>{{2, 12}, {2, 13}}));
}

struct SquareCase {
  const char *name;
  Rows grid;      // bottom rows
  Rows expected;  // '#' where InSquare
};

class EvaluateSquares : public testing::TestWithParam<SquareCase> {};

TEST_P(EvaluateSquares, MarksExactlyTheCellsOfOneColourSquares) {
  const SquareCase &c = GetParam();
  Playfield field;
  clear_board(field);
  // Places the picture so that its last row is the floor: two rows start at row 14 - 2 = 12.
  put_rows(field, PlayfieldRows - static_cast<int>(c.grid.size()), c.grid);
  field.evaluate_squares();
  EXPECT_EQ(flag_rows(field, InSquare), bottom(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EvaluateSquares,
    testing::Values(SquareCase{"TwoByTwo", {"aa", "aa"}, {"##", "##"}},
                    SquareCase{"ThreeByTwo", {"bbb", "bbb"}, {"###", "###"}},
                    SquareCase{"ThreeByThree", {"aaa", "aaa", "aaa"}, {"###", "###", "###"}},
                    SquareCase{"L", {"a.", "aa"}, {"..", ".."}},
                    SquareCase{"MixedColours", {"ab", "aa"}, {"..", ".."}},
                    SquareCase{"DiagonalTouch",
                               {"aa..", "aa..", "..aa", "..aa"},
                               {"##..", "##..", "..##", "..##"}},
                    // Two squares overlapping in one cell, an L-shaped area.
                    SquareCase{"Overlap", {"aa.", "aaa", ".aa"}, {"##.", "###", ".##"}},
                    SquareCase{"SideBySideColours", {"aabb", "aabb"}, {"####", "####"}},
                    SquareCase{"RightEdge",
                               {"..............bb", "..............bb"},
                               {"..............##", "..............##"}}),
    [](const testing::TestParamInfo<SquareCase> &info) { return std::string(info.param.name); });

TEST(EvaluateSquares, TheFallingPieceIsNoPartOfASquare) {
  Playfield field;
  clear_board(field);
  put_rows(field, 13, {"aa"});
  // A one-colour piece just above: with the grid it would make a square.
  field.current->row = 11;
  // The piece covers rows 11 and 12 in columns 0 and 1, so its lower half lies directly on the row
  // of the grid.
  field.current->column = 0;
  field.current->top_left = field.current->top_right = 1;
  field.current->bottom_left = field.current->bottom_right = 1;
  field.evaluate_squares();
  EXPECT_EQ(flag_rows(field, InSquare), bottom({}));
}

TEST(EvaluateSquares, CellsEnteringASquareBecomeDirtyAndASecondPassChangesNothing) {
  Playfield field;
  clear_board(field);
  put_rows(field, 12, {"aaa", "aaa"});
  field.evaluate_squares();
  EXPECT_EQ(flag_rows(field, Dirty), bottom({"###", "###"}));
  clear_dirty(field);
  // sizeof gives bytes, so using it as the number of elements depends on CellFlags being one byte
  // wide.
  CellFlags before[sizeof field.cells];
  std::copy(std::begin(field.cells), std::end(field.cells), before);
  field.evaluate_squares();
  EXPECT_TRUE(dirty_cells(field).empty());
  EXPECT_EQ(flag_rows(field, InSquare), bottom({"###", "###"}));
  // WasInSquare is masked out because the second pass may change it: on the first pass the cells
  // were not yet in a square, on the second they were.
  for (size_t i = 0; i < sizeof before; ++i)
    EXPECT_EQ(field.cells[i] & ~WasInSquare, before[i] & ~WasInSquare) << i;
}

TEST(EvaluateSquares, ABrokenSquareMarksItsFormerCellsDirty) {
  Playfield field;
  clear_board(field);
  put_rows(field, 12, {"aaa", "aaa"});
  field.evaluate_squares();
  clear_dirty(field);
  field.set_colour(0, 13, 0);
  // Drops the mark that set_colour made, so what is dirty afterwards comes from evaluate_squares
  // alone.
  clear_dirty(field);
  field.evaluate_squares();
  // (1..2, 12..13) still form a square and stay quiet; column 0 left every
  // square and is repainted, the emptied cell included.
  EXPECT_EQ(flag_rows(field, Dirty), bottom({"#..", "#.."}));
  EXPECT_EQ(flag_rows(field, InSquare), bottom({".##", ".##"}));
}

}  // namespace
