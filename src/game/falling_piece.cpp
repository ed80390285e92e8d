// The Playfield operations on the falling piece: deal, drop and land, move and
// rotate. The piece is not part of the grid until it lands.
#include "game/playfield.h"

uint8_t Playfield::piece_colour_at(int16_t x, int16_t y) const {
  if (current == nullptr) return 0;
  const int16_t dx = static_cast<int16_t>(x - current->column);
  const int16_t dy = static_cast<int16_t>(y - current->row);
  if (dx < 0 || dx > 1 || dy < 0 || dy > 1) return 0;
  if (dy == 0) return static_cast<uint8_t>(dx == 0 ? current->top_left : current->top_right);
  return static_cast<uint8_t>(dx == 0 ? current->bottom_left : current->bottom_right);
}

void Playfield::mark_piece_dirty() {
  if (current == nullptr) return;
  for (int16_t dy = 0; dy < 2; ++dy)
    for (int16_t dx = 0; dx < 2; ++dx)
      set_dirty(static_cast<int16_t>(current->column + dx),
                static_cast<int16_t>(current->row + dy));
}

void Playfield::spawn_piece() {
  mark_piece_dirty();
  current = &queue.take_next();
  mark_piece_dirty();
  // Only the entry cells in the grid decide: a new piece at row -1 tests row 0
  // alone, and an occupied cell under its bottom row is found when it lands.
  for (int16_t y = current->row; y <= current->row + 1; ++y) {
    if (y < 0) continue;
    for (int16_t x = current->column; x <= current->column + 1; ++x) {
      set_dirty(x, y);
      if (colour_at(x, y) != 0) game_over = 1;
    }
  }
}

void Playfield::drop_step() {
  const int16_t column = current->column;
  const int16_t row = current->row;
  const int16_t below = static_cast<int16_t>(row + 2);
  // One supported column is enough to land; the other one's colours fall
  // afterwards under gravity.
  const bool lands = row == height - 2 || colour_at(column, below) != 0 ||
                     colour_at(static_cast<int16_t>(column + 1), below) != 0;
  if (lands) {
    for (int16_t x = column; x <= column + 1; ++x) {
      for (int16_t y = row; y <= row + 1; ++y) {
        // The landing completes over occupied cells: the loop ends the game
        // on the flag, after this pass.
        if (colour_at(x, y) != 0) game_over = 1;
        set_colour(x, y, piece_colour_at(x, y));
      }
    }
    spawn_piece();
    fast_drop = 0;
  }
  // A freshly dealt piece is moved from row -1 to row 0 by this same step.
  mark_piece_dirty();
  current->row = static_cast<int16_t>(current->row + 1);
  mark_piece_dirty();
  evaluate_squares();
}

void Playfield::move_piece(int16_t dx) {
  if (fast_drop) return;
  const int16_t c = static_cast<int16_t>(current->column + dx);
  if (c < 0 || c >= width - 1) return;
  // The whole new position must be free, whatever the piece covers now;
  // row -1 lies outside the grid and counts as free.
  const int16_t row = current->row;
  for (int16_t y = row; y <= row + 1; ++y)
    for (int16_t x = c; x <= c + 1; ++x)
      if (colour_at(x, y) != 0) return;
  mark_piece_dirty();
  current->column = c;
  mark_piece_dirty();
}

void Playfield::rotate_piece() {
  current->rotate();
  mark_piece_dirty();
}
