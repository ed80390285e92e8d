// The palette layout, the 22 colour themes and the cycling gradient.
#pragma once

#include <stdint.h>

// Moves the block colours (entries 1..6) and the gradient to the next theme.
void next_theme();
