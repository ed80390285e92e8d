// The program's icon, drawn in code: a falling 2x2 piece of the two block
// colours over a dark well. data/krambolo.png is this picture at 48x48.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

// RGBA bytes, size x size pixels, rows top first.
std::vector<uint8_t> icon_pixels(int size);
// The same picture for a launcher that cuts icons to its own shape (a
// circle, a rounded square): the well's colour to every edge, the picture
// small enough inside it that the smallest such shape, the circle of 80%
// of the size, leaves it whole. Both need a size of 8 at least, the
// maskable one 15.
std::vector<uint8_t> maskable_icon_pixels(int size);
// A 48x48 surface for SDL_SetWindowIcon; null if SDL cannot make one.
SDL_Surface *make_icon_surface();
