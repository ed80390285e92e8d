// The 8x8 bitmap font for character codes 32..126.
#pragma once

#include <stdint.h>

// Byte j is column j, left to right; bit k of it (bit 0 least significant)
// is row k, top to bottom; a set bit is ink.
struct FontGlyph {
  uint8_t columns[8];
};

constexpr uint8_t font_first_code = 32;
constexpr uint8_t font_last_code = 126;
constexpr int16_t font_glyph_count = font_last_code - font_first_code + 1;

// The glyph of code c is Font8x8[c - 32].
extern const FontGlyph Font8x8[font_glyph_count];
