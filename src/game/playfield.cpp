/*
 * Holds the board's cell accessors, the fixed order of one gameplay tick and the painting of
 * changed cells. Rule code changes cells through the bounds-checked setters or directly in the
 * array, and a change has to set Dirty to reach the screen; render paints the Dirty cells and
 * clears the bit. Colour and flags share one CellFlags value per cell, so a writer must preserve
 * the bits it does not mean to change.
 */
#include "game/playfield.h"

Playfield::Playfield() {
  queue.rebuild();
  width = PlayfieldColumns;
  height = PlayfieldRows;
  // Every cell Dirty so that the first render paints the whole board.
  for (int16_t i = 0; i < width * height; ++i) cells[i] = Dirty;
  sweeper_column = 0;
  current = nullptr;
  fast_drop = 0;
  spawn_piece();
  score = 0;
  shown_score = 0;
  blocks_cleared = 0;
  game_over = 0;
}

int16_t Playfield::cell_index(int16_t x, int16_t y) const {
  if (x < 0 || x >= width || y < 0 || y >= height) return -1;
  return static_cast<int16_t>(y * width + x);
}

uint8_t Playfield::colour_at(int16_t x, int16_t y) const {
  const int16_t i = cell_index(x, y);
  return i < 0 ? 0 : cells[i] & CellColourMask;
}

bool Playfield::in_square(int16_t x, int16_t y) const {
  const int16_t i = cell_index(x, y);
  return i >= 0 && (cells[i] & InSquare) != 0;
}

// colour is ORed in unmasked, so it must fit CellColourMask. The other flags stay with the cell;
// gravity moves Swept itself.
void Playfield::set_colour(int16_t x, int16_t y, uint8_t colour) {
  const int16_t i = cell_index(x, y);
  if (i < 0 || (cells[i] & CellColourMask) == colour) return;
  cells[i] = static_cast<CellFlags>((cells[i] & ~CellColourMask) | colour | Dirty);
}

void Playfield::set_in_square(int16_t x, int16_t y) {
  const int16_t i = cell_index(x, y);
  if (i < 0) return;
  // A cell already in a square before this evaluation looks the same.
  if (!(cells[i] & WasInSquare)) cells[i] |= Dirty;
  cells[i] |= InSquare;
}

void Playfield::set_dirty(int16_t x, int16_t y) {
  const int16_t i = cell_index(x, y);
  if (i >= 0) cells[i] |= Dirty;
}

void Playfield::mark_all_dirty() {
  for (int16_t i = 0; i < width * height; ++i) cells[i] |= Dirty;
}

// gravity leaves InSquare where it was, so evaluate_squares must run after it to match the flags
// to the moved colours.
void Playfield::gameplay_tick() {
  if (fast_drop) drop_step();
  ease_score();
  gravity();
  evaluate_squares();
}

void Playfield::render(CellPainter painter) {
  for (int16_t y = 0; y < height; ++y) {
    for (int16_t x = 0; x < width; ++x) {
      CellFlags &cell = cells[y * width + x];
      if (!(cell & Dirty)) continue;
      // The falling piece shows its plain colour over whatever lies beneath.
      uint8_t kind = piece_colour_at(x, y);
      if (kind == 0) {
        kind = cell & CellColourMask;
        // Swept is tested first because a swept cell can still be InSquare: colour 2 then becomes
        // 6, not 4.
        if (cell & Swept)
          kind += 4;
        else if (cell & InSquare)
          kind += 2;
      }
      painter(x, y, x == sweeper_column, kind);
      cell &= static_cast<CellFlags>(~Dirty);
    }
  }
}
