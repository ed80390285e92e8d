// The backdrop patterns that fill the game screen behind cells and text.
#pragma once

#include <stdint.h>

// background_index becomes (background_index + 1) mod 3.
void next_background();
