/*
 * Draws the icon in code as rows of RGBA bytes, top row first. icon_pixels paints the board at the
 * asked size; the maskable form centres a smaller one on a plain field, and make_icon_surface
 * copies a 48-pixel one into an SDL surface.
 */
#include "targets/desktop/icon.h"

#include <cstring>

namespace {

struct Rgb {
  int r, g, b;
};

constexpr Rgb Well = {18, 18, 36};
constexpr Rgb Rim = {72, 72, 112};
constexpr Rgb ColourA = {232, 124, 40};
constexpr Rgb ColourB = {56, 168, 224};
constexpr Rgb Sweeper = {236, 236, 255};

// A 4x4 board: 0 empty, 1 colour A, 2 colour B. The piece at the top falls
// toward a row of landed cells.
constexpr int Board[4][4] = {
    {0, 1, 2, 0},
    {0, 2, 2, 0},
    {0, 0, 0, 0},
    {1, 1, 2, 2},
};

// Percentages above 100 brighten, so each channel is capped: 232 at 140 percent gives 324, cut to
// 255, while 124 gives 173.
Rgb shade(Rgb c, int percent) {
  auto f = [percent](int v) {
    const int x = v * percent / 100;
    return x > 255 ? 255 : x;
  };
  return {f(c.r), f(c.g), f(c.b)};
}

}  // namespace

std::vector<uint8_t> icon_pixels(int size) {
  std::vector<uint8_t> out(static_cast<size_t>(size) * size * 4);
  // The size must be at least 8, or cell becomes 0 and the divisions below fail. For 48, cell is
  // 11 and origin 2.
  const int cell = (size - 4) / 4;  // board cells, with a 2-pixel rim around
  const int origin = (size - cell * 4) / 2;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      Rgb c = (x == 0 || y == 0 || x == size - 1 || y == size - 1) ? Rim : Well;
      const int bx = (x - origin) / cell, by = (y - origin) / cell;
      const int cx = (x - origin) % cell, cy = (y - origin) % cell;
      // Division rounds toward zero, so pixels just before the origin also get index 0; the origin
      // tests keep them out. Skipping cx and cy 0 leaves a one-pixel gap between cells.
      if (x >= origin && y >= origin && bx < 4 && by < 4 && Board[by][bx] != 0 && cx > 0 &&
          cy > 0) {
        c = Board[by][bx] == 1 ? ColourA : ColourB;
        if (cx == 1 || cy == 1)
          c = shade(c, 140);  // lit edge
        else if (cx == cell - 1 || cy == cell - 1)
          c = shade(c, 55);  // shadow edge
      }
      // Drawn last, on the gap column left of the fourth cell (x = 35 for size 48), so it hides no
      // block.
      if (x == origin + cell * 3 && y > 1 && y < size - 2) c = Sweeper;  // the sweeper
      uint8_t *p = &out[(static_cast<size_t>(y) * size + x) * 4];
      p[0] = static_cast<uint8_t>(c.r);
      p[1] = static_cast<uint8_t>(c.g);
      p[2] = static_cast<uint8_t>(c.b);
      p[3] = 255;
    }
  }
  return out;
}

std::vector<uint8_t> maskable_icon_pixels(int size) {
  // A square inside the circle of radius 0.4 * size has sides of at most
  // 0.8 / sqrt(2) = 0.566 of the size.
  const int inner = size * 56 / 100;
  const int origin = (size - inner) / 2;
  const std::vector<uint8_t> picture = icon_pixels(inner);
  std::vector<uint8_t> out(static_cast<size_t>(size) * size * 4);
  for (size_t i = 0; i < out.size(); i += 4) {
    out[i] = static_cast<uint8_t>(Well.r);
    out[i + 1] = static_cast<uint8_t>(Well.g);
    out[i + 2] = static_cast<uint8_t>(Well.b);
    out[i + 3] = 255;
  }
  for (int y = 0; y < inner; ++y) {
    std::memcpy(&out[(static_cast<size_t>(y + origin) * size + origin) * 4],
                &picture[static_cast<size_t>(y) * inner * 4], static_cast<size_t>(inner) * 4);
  }
  return out;
}

// The caller owns the surface; null means SDL could not create it.
SDL_Surface *make_icon_surface() {
  constexpr int Size = 48;
  const std::vector<uint8_t> pixels = icon_pixels(Size);
  SDL_Surface *surface = SDL_CreateRGBSurfaceWithFormat(0, Size, Size, 32, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return nullptr;
  // Copied row by row because the surface's pitch may be wider than the pixels.
  for (int y = 0; y < Size; ++y) {
    std::memcpy(static_cast<uint8_t *>(surface->pixels) + y * surface->pitch, &pixels[y * Size * 4],
                Size * 4);
  }
  return surface;
}
