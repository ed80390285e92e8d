// Digits and block patterns: 10x10 pictures of 2-bit values, packed four to a
// byte, unpacked once into one byte per pixel for drawing.
#pragma once

#include <stdint.h>

// 100 pixels row-major, four to a byte, first pixel in bits 7-6. Rows are not
// byte aligned (a row is two and a half bytes).
struct PackedGlyph {
  uint8_t bytes[25];
};

// The same picture with one value 0..3 per pixel; pixel (c, r) at r * 10 + c.
struct GlyphPixels {
  uint8_t pixels[100];
};

// 0 transparent, 1 body, 2 highlight, 3 shadow; ink only in columns 2..7.
extern const PackedGlyph DigitGlyphs[10];
// 0 cell background, 1 body, 2 light edge, 3 dark edge.
extern const PackedGlyph BlockPatterns[5];

extern GlyphPixels digit_pixels[10];
// The pattern in use, 0..4.
extern uint16_t block_pattern_index;
extern GlyphPixels current_block_pattern;

void unpack_glyph(const PackedGlyph &packed, GlyphPixels &out);
void unpack_digits();
// Unpacks BlockPatterns[block_pattern_index] into current_block_pattern.
void load_block_pattern();
// Advances the block pattern in use (0..4, wrapping) and unpacks it.
void next_block_pattern();
