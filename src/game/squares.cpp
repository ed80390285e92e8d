// Gravity and the detection of one-colour 2x2 squares: the settling work that
// gameplay_tick runs every 40 ms.
#include "game/playfield.h"

void Playfield::gravity() {
  for (int16_t x = 0; x < width; ++x) {
    // Bottom up, so a stack over a gap falls together, one row per pass, and
    // a colour that moved is not looked at again.
    for (int16_t y = static_cast<int16_t>(height - 2); y >= 0; --y) {
      CellFlags &from = cells[y * width + x];
      CellFlags &to = cells[(y + 1) * width + x];
      const uint8_t colour = from & CellColourMask;
      if (colour == 0 || (to & CellColourMask) != 0) continue;
      set_colour(x, static_cast<int16_t>(y + 1), colour);
      set_colour(x, y, 0);
      // Swept travels with the colour: an empty cell never carries it, and a
      // swept cell that falls is still removed, and counted once, at the wrap.
      if (from & Swept) {
        from &= static_cast<CellFlags>(~Swept);
        to |= Swept;
      }
    }
  }
}

void Playfield::evaluate_squares() {
  const int16_t count = static_cast<int16_t>(width * height);
  for (int16_t i = 0; i < count; ++i) {
    if (cells[i] & InSquare)
      cells[i] = static_cast<CellFlags>((cells[i] & ~InSquare) | WasInSquare);
    else
      cells[i] &= static_cast<CellFlags>(~WasInSquare);
  }
  for (int16_t y = 0; y < height - 1; ++y) {
    // The loops stay inside the grid, so the cells are read directly.
    const CellFlags *top = &cells[y * width];
    const CellFlags *bottom = top + width;
    for (int16_t x = 0; x < width - 1; ++x) {
      const uint8_t c = top[x] & CellColourMask;
      if (c == 0 || (top[x + 1] & CellColourMask) != c || (bottom[x + 1] & CellColourMask) != c ||
          (bottom[x] & CellColourMask) != c)
        continue;
      const int16_t right = static_cast<int16_t>(x + 1);
      const int16_t below = static_cast<int16_t>(y + 1);
      set_in_square(x, y);
      set_in_square(right, y);
      set_in_square(x, below);
      set_in_square(right, below);
    }
  }
  // Cells that left every square must be painted plain again.
  for (int16_t i = 0; i < count; ++i) {
    if ((cells[i] & WasInSquare) && !(cells[i] & InSquare))
      cells[i] = static_cast<CellFlags>((cells[i] & ~WasInSquare) | Dirty);
  }
}
