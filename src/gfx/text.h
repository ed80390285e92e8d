// Lettering: strings in the 8x8 font, plain and enlarged, and numbers in the
// 10x10 digit pictures.
#pragma once

#include <stdint.h>

// Bytes before the NUL; a null pointer gives 0. A string is 8 * length wide.
uint16_t text_length(const char *text);

// Ink pixels in colour, everything else untouched. Clips at the right and
// bottom screen edges (callers never pass negative positions). Codes outside
// 32..126 draw nothing but still take their 8 pixels.
void draw_text(int16_t x, int16_t y, const char *text, uint8_t colour);
// As draw_text, each ink pixel an n x n block, 8 * n pixels per character.
void draw_text_scaled(int16_t x, int16_t y, const char *text, uint8_t colour, int16_t scale);

constexpr int16_t DigitAdvance = 8;

// Least significant digit first with its left edge at x, each further digit
// DigitAdvance pixels to the left. Picture values 1, 2, 3 in colours d, d + 2, d + 4.
void draw_number(int16_t x, int16_t y, uint32_t value, uint8_t d);
