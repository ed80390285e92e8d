#include <gtest/gtest.h>

#include "board.h"
#include "game/playfield.h"

namespace {

const std::vector<std::string> Empty(PlayfieldRows, std::string(PlayfieldColumns, '.'));

std::vector<std::string> with_rows(std::vector<std::string> rows, int top,
                                   const std::vector<std::string> &part) {
  for (size_t r = 0; r < part.size(); ++r) rows[top + r].replace(0, part[r].size(), part[r]);
  return rows;
}

struct MoveCase {
  const char *name;
  int16_t column;
  int16_t row;
  int16_t dx;
  bool fast_drop;
  std::vector<std::string> grid;  // from row 0
  int16_t expected_column;
};

class MovePiece : public testing::TestWithParam<MoveCase> {};

TEST_P(MovePiece, MovesOnlyToAFreePositionInsideTheGrid) {
  const MoveCase &c = GetParam();
  Playfield field;
  clear_board(field);
  put_rows(field, 0, c.grid);
  field.current->column = c.column;
  field.current->row = c.row;
  field.fast_drop = c.fast_drop;
  field.move_piece(c.dx);
  EXPECT_EQ(field.current->column, c.expected_column);
  EXPECT_EQ(field.current->row, c.row);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MovePiece,
    testing::Values(
        MoveCase{"LeftInTheOpen", 7, 5, -1, false, {}, 6},
        MoveCase{"RightInTheOpen", 7, 5, +1, false, {}, 8},
        MoveCase{"LeftEdge", 0, 5, -1, false, {}, 0},
        MoveCase{"RightEdge", 14, 5, +1, false, {}, 14},
        MoveCase{"OneBeforeTheRightEdge", 13, 5, +1, false, {}, 14},
        MoveCase{"DuringFastDrop", 7, 5, -1, true, {}, 7},
        // Blocked by any of the four cells of the new position.
        MoveCase{"BlockedTopOfNewColumn", 7, 0, -1, false, {"......a"}, 7},
        MoveCase{"BlockedBottomOfNewColumn", 7, 0, +1, false, {"", ".........b"}, 7},
        // The whole new position is tested, not only the column entered:
        // moving left keeps column 7 covered, and (7, 1) is occupied.
        MoveCase{"BlockedUnderKeptColumn", 7, 0, -1, false, {"", ".......b"}, 7},
        MoveCase{"ItsPresentCoverIsIgnored", 3, 5, +1, false, {"", "", "", "", "", "", "...b"}, 4},
        // Row -1 lies above the grid and counts as free.
        MoveCase{"FirstPieceAboveTheGrid", 7, -1, -1, false, {"......a"}, 7},
        MoveCase{"FirstPieceFreeRowZero", 7, -1, -1, false, {"..a"}, 6}),
    [](const testing::TestParamInfo<MoveCase> &info) { return std::string(info.param.name); });

TEST(MovePiece, MarksTheOldAndTheNewCellsDirty) {
  Playfield field;
  clear_board(field);
  field.current->column = 4;
  field.current->row = 2;
  field.move_piece(+1);
  EXPECT_EQ(dirty_cells(field),
            (std::vector<std::pair<int, int>>{{4, 2}, {5, 2}, {6, 2}, {4, 3}, {5, 3}, {6, 3}}));
}

TEST(RotatePiece, WorksDuringFastDropAndMarksTheCellsDirty) {
  Playfield field;
  clear_board(field);
  field.current->column = 4;
  field.current->row = 2;
  field.fast_drop = 1;
  field.rotate_piece();
  EXPECT_EQ(field.current->top_left, 2);  // entry 0: 1 1 over 2 2
  EXPECT_EQ(dirty_cells(field), (std::vector<std::pair<int, int>>{{4, 2}, {5, 2}, {4, 3}, {5, 3}}));
}

TEST(DropStep, LandsOnTheFloorOneStepAfterComingToRest) {
  Playfield field;
  for (int step = 0; step < 13; ++step) field.drop_step();
  ASSERT_EQ(field.current, &field.queue.pieces[0]);
  ASSERT_EQ(field.current->row, 12);
  EXPECT_EQ(colour_rows(field), Empty);  // resting, still not part of the grid
  field.drop_step();
  EXPECT_EQ(colour_rows(field), with_rows(Empty, 12, {".......aa", ".......bb"}));
  // The next piece is dealt and moved to row 0 by the same step.
  EXPECT_EQ(field.current, &field.queue.pieces[1]);
  EXPECT_EQ(field.current->row, 0);
  EXPECT_EQ(field.current->column, 7);
  EXPECT_FALSE(field.game_over);
}

TEST(DropStep, LandsOnCellsAndTheRestingPieceCanStillMove) {
  Playfield field;
  clear_board(field);
  put_rows(field, 10, {"....b"});
  field.current->column = 4;
  field.current->row = 7;
  field.drop_step();  // to row 8, resting on (4, 10)
  ASSERT_EQ(field.current->row, 8);
  field.move_piece(+1);  // off the support: falls on
  field.drop_step();
  ASSERT_EQ(field.current->row, 9);
  field.move_piece(-1);  // back over the cell: refused, it is in the way
  EXPECT_EQ(field.current->column, 5);
}

TEST(DropStep, OneSupportedColumnLandsAndTheOtherFallsUnderGravity) {
  Playfield field;
  clear_board(field);
  put_rows(field, 13, {"....b"});
  field.current->column = 4;
  field.current->row = 10;
  field.drop_step();  // row 11, bottom cells in row 12 over (4, 13)
  field.drop_step();  // lands
  EXPECT_EQ(colour_rows(field), with_rows(Empty, 11, {"....aa", "....bb", "....b"}));
  field.gameplay_tick();
  EXPECT_EQ(colour_rows(field), with_rows(Empty, 11, {"....a", "....ba", "....bb"}));
  field.gameplay_tick();
  EXPECT_EQ(colour_rows(field), with_rows(Empty, 11, {"....a", "....ba", "....bb"}));
}

TEST(FastDrop, FallsOneRowPerTickUntilTheLandingClearsIt) {
  Playfield field;
  field.fast_drop = 1;
  for (int tick = 0; tick < 13; ++tick) field.gameplay_tick();
  EXPECT_EQ(field.current->row, 12);
  field.gameplay_tick();  // lands
  EXPECT_EQ(field.current, &field.queue.pieces[1]);
  EXPECT_EQ(field.current->row, 0);
  EXPECT_FALSE(field.fast_drop);
  field.gameplay_tick();
  EXPECT_EQ(field.current->row, 0);
}

TEST(GameOver, IsSetWhenTheEntryCellsAreOccupied) {
  for (int16_t column : {7, 8}) {
    Playfield field;
    field.cells[column] = 1;
    field.spawn_piece();
    EXPECT_TRUE(field.game_over) << "column " << column;
  }
}

TEST(GameOver, TheRowUnderANewPieceIsNotTestedOnEntry) {
  Playfield field;
  clear_board(field);
  put_rows(field, 1, {".......b"});
  field.current->row = 12;
  field.drop_step();  // lands on the floor; the next piece comes down to row 0
  ASSERT_EQ(field.current, &field.queue.pieces[1]);
  ASSERT_EQ(field.current->row, 0);
  EXPECT_FALSE(field.game_over);
  EXPECT_EQ(field.piece_colour_at(7, 1), 2);  // drawn over the occupied cell
  field.move_piece(+1);                       // to a free position: allowed
  EXPECT_EQ(field.current->column, 8);
  EXPECT_FALSE(field.game_over);
}

TEST(GameOver, IsSetByALandingOverOccupiedCellsWhichStillCompletes) {
  Playfield field;
  clear_board(field);
  put_rows(field, 6, {"...b", "....a"});
  field.current->column = 3;
  field.current->row = 5;  // covers (3, 6), lands on (4, 7)
  field.drop_step();
  EXPECT_TRUE(field.game_over);
  EXPECT_EQ(colour_rows(field), with_rows(Empty, 5, {"...aa", "...bb", "....a"}));
  EXPECT_EQ(field.current, &field.queue.pieces[1]);
  field.drop_step();
  EXPECT_TRUE(field.game_over);  // stays set
}

}  // namespace
