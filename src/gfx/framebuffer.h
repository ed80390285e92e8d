// The framebuffer write operations and the plain drawing primitives.
//
// Every pixel the core draws goes through the fb_* operations below, and only
// they reach the video memory of the machine interface. All of them clip to
// the screen of the machine interface (ScreenWidth x ScreenHeight), so no
// input can write outside its ScreenBytes.
#pragma once

#include <stdint.h>

#include "platform/platform.h"

// Clips [start, start + length) to [0, limit); false when nothing is left.
bool clip_span(int16_t &start, int16_t &length, int16_t limit);

// One pixel; off-screen coordinates write nothing.
void fb_put(int16_t x, int16_t y, uint8_t colour);
// Pixels (x, y) .. (x + width - 1, y) in one colour.
void fb_fill_row(int16_t x, int16_t y, int16_t width, uint8_t colour);
// Pixels (x, y) .. (x + width - 1, y) from source[0 .. width - 1].
void fb_write_row(int16_t x, int16_t y, const uint8_t *source, int16_t width);

// Writes 0 to the whole screen; the DAC is left alone.
void clear_screen();
// One DAC entry, components 0..63. Every DAC write of the core comes here.
void set_dac_colour(uint8_t index, uint8_t r, uint8_t g, uint8_t b);

// Width or height 0 (or negative) draws nothing.
void fill_rect(int16_t x, int16_t y, int16_t width, int16_t height, uint8_t colour);
void draw_vline(int16_t x, int16_t y, int16_t length, uint8_t colour);
// A solid frame of the given thickness around the screen, no pixel twice.
void draw_border(int16_t thickness, uint8_t colour);
// The corner triangle (colour 1) with its diagonal edge (colour 2) in all four
// corners, inset pixels in from both edges, each copy mirrored into its corner.
void draw_corners(uint8_t colour1, uint8_t colour2, int16_t inset);

// 0 leave the pixel, 1 colour 1, 2 colour 2; row by row from the top.
extern const uint8_t CornerOrnament[36];
