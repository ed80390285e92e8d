#include "gfx/framebuffer.h"

#include "platform/platform.h"

namespace {

// Clips the run x .. x + width - 1 of row y to the screen. On success x and
// width describe the visible part and skip counts the pixels cut on the left.
bool clip_row(int16_t &x, int16_t y, int16_t &width, int16_t &skip) {
  if (y < 0 || y >= ScreenHeight || width <= 0) return false;
  int32_t left = x;
  int32_t right = int32_t(x) + width;
  skip = 0;
  if (left < 0) {
    skip = int16_t(-left);
    left = 0;
  }
  if (right > ScreenWidth) right = ScreenWidth;
  if (left >= right) return false;
  x = int16_t(left);
  width = int16_t(right - left);
  return true;
}

}  // namespace

bool clip_span(int16_t &start, int16_t &length, int16_t limit) {
  if (length <= 0) return false;
  int32_t first = start < 0 ? 0 : start;
  int32_t end = int32_t(start) + length;
  if (end > limit) end = limit;
  if (first >= end) return false;
  start = int16_t(first);
  length = int16_t(end - first);
  return true;
}

void fb_put(int16_t x, int16_t y, uint8_t colour) {
  if (x < 0 || x >= ScreenWidth || y < 0 || y >= ScreenHeight) return;
  video_put(uint16_t(y * ScreenWidth + x), colour);
}

void fb_fill_row(int16_t x, int16_t y, int16_t width, uint8_t colour) {
  int16_t skip;
  if (!clip_row(x, y, width, skip)) return;
  video_fill(uint16_t(y * ScreenWidth + x), uint16_t(width), colour);
}

void fb_write_row(int16_t x, int16_t y, const uint8_t *source, int16_t width) {
  int16_t skip;
  if (!clip_row(x, y, width, skip)) return;
  video_copy(uint16_t(y * ScreenWidth + x), source + skip, uint16_t(width));
}

void clear_screen() { video_fill(0, ScreenBytes, 0); }

void set_dac_colour(uint8_t index, uint8_t r, uint8_t g, uint8_t b) { write_dac(index, r, g, b); }
