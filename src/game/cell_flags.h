// The cell byte of the playfield grid, and the kinds of cell a painter draws.
#pragma once

#include <stdint.h>

// Colour in the low two bits (0 empty, 1 colour A, 2 colour B), flags above.
typedef uint8_t CellFlags;

enum : CellFlags {
  CellColourMask = 0x03,
  InSquare = 0x04,
  Swept = 0x08,
  Dirty = 0x10,
  // Scratch of evaluate_squares only: InSquare as it was before the pass.
  WasInSquare = 0x20,
};

// What render hands the painter: the colour, plus 2 in a square or 4 when swept.
enum CellKind : uint8_t {
  KindEmpty = 0,
  KindColourA = 1,
  KindColourB = 2,
  KindSquareA = 3,
  KindSquareB = 4,
  KindSweptA = 5,
  KindSweptB = 6,
};
