#include "gfx/backdrop.h"

#include "gfx/framebuffer.h"
#include "settings/settings.h"

const uint8_t RingTable[16] = {32, 43, 53, 60, 63, 60, 53, 43, 32, 20, 10, 3, 1, 3, 10, 20};

uint16_t background_index = 0;

namespace {

void xor_row(uint8_t *row, int16_t x, int16_t y, int16_t width, uint8_t base) {
  unsigned yy = unsigned(y + 16);
  unsigned xx = unsigned(x + 32);
  for (int i = 0; i < width; ++i) row[i] = uint8_t(base + (((xx + i) ^ yy) & 63));
}

// f = (dx^2 + dy^2) >> 10 over the row, the square kept up to date by adding
// 2dx + 1 per step: one 32-bit addition per pixel instead of a multiplication.
// On the screen f stays at most 34, so 63 - f never goes negative.
void rings_row(uint8_t *row, int16_t x, int16_t y, int16_t width, uint8_t base) {
  int32_t dx = int32_t(x) - 160;
  int32_t dy = int32_t(y) - 100;
  int32_t square = dx * dx + dy * dy;
  for (int i = 0; i < width; ++i) {
    row[i] = uint8_t(base + RingTable[(63 - (square >> 10)) & 15]);
    square += 2 * dx + 1;
    ++dx;
  }
}

void diagonal_row(uint8_t *row, int16_t x, int16_t y, int16_t width, uint8_t base) {
  unsigned start = unsigned(x + y);
  for (int i = 0; i < width; ++i) row[i] = uint8_t(base + ((start + i) & 56));
}

}  // namespace

void fill_backdrop(int16_t x, int16_t y, int16_t width, int16_t height, uint16_t kind,
                   uint8_t shade) {
  // The colour depends only on the absolute position, so cutting the area to
  // the screen leaves the visible part exactly as it would have been.
  if (!clip_span(x, width, ScreenWidth) || !clip_span(y, height, ScreenHeight)) return;
  if (kind == Rings && settings.machine_speed != SpeedFast) kind = Diagonal;
  uint8_t base = shade ? 81 : 16;
  if (kind >= Flat) {
    for (int16_t r = 0; r < height; ++r) fb_fill_row(x, int16_t(y + r), width, uint8_t(base + 32));
    return;
  }
  uint8_t row[ScreenWidth];
  for (int16_t r = 0; r < height; ++r) {
    int16_t py = int16_t(y + r);
    if (kind == Xor) {
      xor_row(row, x, py, width, base);
    } else if (kind == Rings) {
      rings_row(row, x, py, width, base);
    } else {
      diagonal_row(row, x, py, width, base);
    }
    fb_write_row(x, py, row, width);
  }
}

void next_background() { background_index = uint16_t((background_index + 1) % 3); }
