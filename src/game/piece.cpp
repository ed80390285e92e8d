/*
 * Deals pieces by reference out of the queue's own array, so callers move and rotate the stored
 * records.
 */
#include "game/piece.h"

const uint8_t PieceTable[PieceCount] = {
    0xA5, 0x69, 0x95, 0xA5, 0x5A, 0x55, 0x99, 0x6A, 0x66, 0xAA, 0x96, 0x99,
};

Piece::Piece(uint8_t bits)
    : top_left(bits & 3),
      top_right((bits >> 2) & 3),
      bottom_left((bits >> 4) & 3),
      bottom_right((bits >> 6) & 3),
      row(PieceStartRow),
      column(PieceStartColumn) {}

void Piece::rotate() {
  const int16_t old_top_left = top_left;
  // Each cell is copied onward before it is overwritten, so only the first needs saving.
  top_left = bottom_left;
  bottom_left = bottom_right;
  bottom_right = top_right;
  top_right = old_top_left;
}

void PieceQueue::rebuild() {
  // Undoes the last cycle's moves and rotations.
  for (int16_t i = 0; i < PieceCount; ++i) pieces[i] = Piece(PieceTable[i]);
  next_index = 0;
}

Piece &PieceQueue::take_next() {
  // Needs one rebuild beforehand, since next_index has no initialiser.
  if (next_index == PieceCount) rebuild();
  return pieces[next_index++];
}
