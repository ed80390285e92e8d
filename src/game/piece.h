// The falling 2x2 piece and the fixed cycle of twelve from which pieces are
// dealt. Nothing here is random: every game deals the same sequence.
#pragma once

#include <stdint.h>

enum : int16_t { PieceCount = 12, PieceStartRow = -1, PieceStartColumn = 7 };

// Two bits per cell: top left in bits 0-1, top right 2-3, bottom left 4-5,
// bottom right 6-7.
extern const uint8_t PieceTable[PieceCount];

struct Piece {
  int16_t top_left;
  int16_t top_right;
  int16_t bottom_left;
  int16_t bottom_right;
  int16_t row;     // of the top cells; may be -1 for the first piece of a game
  int16_t column;  // of the left cells

  Piece() = default;
  explicit Piece(uint8_t bits);

  // Turns the colours clockwise; the piece keeps its four cells.
  void rotate();
};

struct PieceQueue {
  Piece pieces[PieceCount];
  int16_t next_index;

  void rebuild();
  // Rebuilds after the twelfth piece, which also overwrites the landed
  // piece's record: nothing refers to it by then.
  Piece &take_next();
};
