// Digits and block patterns: 10x10 pictures of 2-bit values, packed four to a
// byte, unpacked once into one byte per pixel for drawing.
#pragma once

#include <stdint.h>

// Advances the block pattern in use (0..4, wrapping) and unpacks it.
void next_block_pattern();
