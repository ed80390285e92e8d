// Rectangles, lines, the screen border and the corner ornaments, built on the
// clipping framebuffer writes.
#include "gfx/framebuffer.h"

// clang-format off
const uint8_t CornerOrnament[36] = {
    1, 1, 1, 1, 1, 2,
    1, 1, 1, 2, 0, 0,
    1, 1, 2, 0, 0, 0,
    1, 2, 0, 0, 0, 0,
    1, 0, 0, 0, 0, 0,
    2, 0, 0, 0, 0, 0,
};
// clang-format on

void fill_rect(int16_t x, int16_t y, int16_t width, int16_t height, uint8_t colour) {
  if (!clip_span(y, height, ScreenHeight)) return;
  for (int16_t r = 0; r < height; ++r) fb_fill_row(x, int16_t(y + r), width, colour);
}

void draw_vline(int16_t x, int16_t y, int16_t length, uint8_t colour) {
  if (x < 0 || x >= ScreenWidth || !clip_span(y, length, ScreenHeight)) return;
  for (int16_t r = 0; r < length; ++r) fb_put(x, int16_t(y + r), colour);
}

void draw_border(int16_t thickness, uint8_t colour) {
  if (thickness <= 0) return;
  // A frame thicker than half the screen is the whole screen; capping keeps
  // the side columns from being written twice.
  int16_t t = thickness > ScreenHeight / 2 ? int16_t(ScreenHeight / 2) : thickness;
  fill_rect(0, 0, ScreenWidth, t, colour);
  fill_rect(0, int16_t(ScreenHeight - t), ScreenWidth, t, colour);
  int16_t side = int16_t(ScreenHeight - 2 * t);
  int16_t tw = t > ScreenWidth / 2 ? int16_t(ScreenWidth / 2) : t;
  fill_rect(0, t, tw, side, colour);
  fill_rect(int16_t(ScreenWidth - tw), t, tw, side, colour);
}

void draw_corners(uint8_t colour1, uint8_t colour2, int16_t inset) {
  for (int16_t i = 0; i < 36; ++i) {
    uint8_t v = CornerOrnament[i];
    if (v == 0) continue;
    uint8_t colour = v == 1 ? colour1 : colour2;
    int16_t r = int16_t(i / 6);
    int16_t c = int16_t(i % 6);
    // fb_put drops whatever a large or negative inset pushes off the screen.
    int16_t left = int16_t(inset + c);
    int16_t right = int16_t(ScreenWidth - 1 - inset - c);
    int16_t top = int16_t(inset + r);
    int16_t bottom = int16_t(ScreenHeight - 1 - inset - r);
    fb_put(left, top, colour);
    fb_put(left, bottom, colour);
    fb_put(right, top, colour);
    fb_put(right, bottom, colour);
  }
}
