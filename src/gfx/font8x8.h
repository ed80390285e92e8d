// The 8x8 bitmap font for character codes 32..126.
#pragma once

#include <stdint.h>

// Byte j is column j, left to right; bit k of it (bit 0 least significant)
// is row k, top to bottom; a set bit is ink.
struct FontGlyph {
  uint8_t columns[8];
};

constexpr uint8_t FontFirstCode = 32;
constexpr uint8_t FontLastCode = 126;
constexpr int16_t FontGlyphCount = FontLastCode - FontFirstCode + 1;

// The glyph of code c is Font8x8[c - 32].
extern const FontGlyph Font8x8[FontGlyphCount];
