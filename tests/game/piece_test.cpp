/*
 * Checks how pieces are dealt and turned, first on the queue alone and then through a playfield.
 * The queue fills its records from PieceTable, hands them out by reference, and rebuilds them when
 * it runs past the last one. Dealt holds the expected colours both for dealing and for rotation,
 * so the two groups of tests share one table. The playfield cases show that rotating and moving
 * act directly on a queue record.
 */
#include <gtest/gtest.h>

#include <array>

#include "game/piece.h"
#include "game/playfield.h"

namespace {

using Colours = std::array<int, 4>;  // top left, top right, bottom left, bottom right

Colours colours_of(const Piece &piece) {
  return {piece.top_left, piece.top_right, piece.bottom_left, piece.bottom_right};
}

// The deal order as the table reads out, 1 colour A and 2 colour B.
const Colours Dealt[PieceCount] = {
    {1, 1, 2, 2}, {1, 2, 2, 1}, {1, 1, 1, 2}, {1, 1, 2, 2}, {2, 2, 1, 1}, {1, 1, 1, 1},
    {1, 2, 1, 2}, {2, 2, 2, 1}, {2, 1, 2, 1}, {2, 2, 2, 2}, {2, 1, 1, 2}, {1, 2, 1, 2},
};

TEST(PieceQueue, DealsTheTwelveEntriesInTableOrderAtTheEntryPosition) {
  PieceQueue queue;
  queue.rebuild();
  for (int i = 0; i < PieceCount; ++i) {
    const Piece &piece = queue.take_next();
    // Comparing addresses shows that the queue hands out its own record, not a copy.
    EXPECT_EQ(&piece, &queue.pieces[i]);
    EXPECT_EQ(colours_of(piece), Dealt[i]) << "entry " << i;
    EXPECT_EQ(piece.row, -1);
    EXPECT_EQ(piece.column, 7);
  }
}

TEST(PieceQueue, ThirteenthPieceIsAFreshEntryZero) {
  PieceQueue queue;
  queue.rebuild();
  for (int i = 0; i < PieceCount; ++i) {
    // Each record is spoiled as play would spoil it, so entries 0 and 11 can pass below only if
    // they were reset.
    Piece &played = queue.take_next();
    played.rotate();
    played.row = 12;
    played.column = 3;
  }
  const Piece &thirteenth = queue.take_next();
  EXPECT_EQ(&thirteenth, &queue.pieces[0]);
  EXPECT_EQ(colours_of(thirteenth), Dealt[0]);
  EXPECT_EQ(thirteenth.row, -1);
  EXPECT_EQ(thirteenth.column, 7);
  // The whole queue was rebuilt, not just the record dealt.
  EXPECT_EQ(colours_of(queue.pieces[11]), Dealt[11]);
  EXPECT_EQ(queue.pieces[11].row, -1);
  // The wrap has already dealt entry 0, so the index stands at 1, not 0.
  EXPECT_EQ(queue.next_index, 1);
}

TEST(Piece, RotateTurnsTheColoursClockwise) {
  // Each cell takes two bits, lowest first: 0xE4 is 11 10 01 00, so the top left gets 0 and the
  // bottom right 3.
  Piece piece(0xE4);  // 0, 1, 2, 3: every cell distinct
  piece.rotate();
  // The bottom left colour moves up to the top left, and so round.
  EXPECT_EQ(colours_of(piece), (Colours{2, 0, 3, 1}));
}

TEST(Piece, FourRotationsRestoreEveryEntry) {
  for (int i = 0; i < PieceCount; ++i) {
    Piece piece(PieceTable[i]);
    for (int turn = 0; turn < 4; ++turn) piece.rotate();
    EXPECT_EQ(colours_of(piece), Dealt[i]) << "entry " << i;
  }
}

TEST(Piece, OneColourEntriesLookTheSameInEveryOrientation) {
  for (int i : {5, 9}) {
    Piece piece(PieceTable[i]);
    for (int turn = 0; turn < 4; ++turn) {
      piece.rotate();
      EXPECT_EQ(colours_of(piece), Dealt[i]) << "entry " << i << " turn " << turn;
    }
  }
}

TEST(Playfield, DealsEntryZeroFirstAndTheFirstDropMovesItToRowZero) {
  Playfield field;
  ASSERT_EQ(field.current, &field.queue.pieces[0]);
  EXPECT_EQ(colours_of(*field.current), Dealt[0]);
  EXPECT_EQ(field.current->row, -1);
  EXPECT_EQ(field.current->column, 7);
  field.drop_step();
  EXPECT_EQ(field.current, &field.queue.pieces[0]);
  EXPECT_EQ(field.current->row, 0);
}

TEST(Playfield, ThePieceInPlayIsTheQueueRecordItself) {
  Playfield field;
  field.rotate_piece();
  field.move_piece(+1);
  // Entry 0 is 1 1 over 2 2; one clockwise turn brings the bottom left 2 to the top left and the
  // top left 1 to the top right.
  EXPECT_EQ(colours_of(field.queue.pieces[0]), (Colours{2, 1, 2, 1}));
  EXPECT_EQ(field.queue.pieces[0].column, 8);
}

}  // namespace
