// The backdrop patterns that fill the game screen behind cells and text.
#pragma once

#include <stdint.h>

// Any value above Flat draws as Flat.
enum BackdropKind : uint16_t { Xor = 0, Rings = 1, Diagonal = 2, Flat = 3 };

enum BackdropShade : uint8_t { ShadeBright = 0, ShadeDim = 1 };

extern const uint8_t RingTable[16];

// The kind used all over the game screen, 0..2; never reset.
extern uint16_t background_index;

// Each pixel's colour depends only on its screen position, so neighbouring
// fills join without seams. Clipped to the screen.
void fill_backdrop(int16_t x, int16_t y, int16_t width, int16_t height, uint16_t kind,
                   uint8_t shade);

// background_index becomes (background_index + 1) mod 3.
void next_background();
