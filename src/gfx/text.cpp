/*
 * Turns strings and numbers into framebuffer pixels, keeping no state between calls. Both string
 * routines look up each byte through glyph_of and read the glyph as eight column bytes, left to
 * right, with bit 0 at the top. The plain one sets single pixels, the enlarged one fills squares.
 * Numbers bypass the font and copy from digit_pixels.
 */
#include "gfx/text.h"

#include "gfx/font8x8.h"
#include "gfx/framebuffer.h"
#include "gfx/glyphs.h"

namespace {

// The glyph of a code, or null for codes the font does not have.
const FontGlyph *glyph_of(uint8_t code) {
  if (code < FontFirstCode || code > FontLastCode) return nullptr;
  return &Font8x8[code - FontFirstCode];
}

}  // namespace

uint16_t text_length(const char *text) {
  if (!text) return 0;
  uint16_t n = 0;
  while (text[n] != '\0') ++n;
  return n;
}

void draw_text(int16_t x, int16_t y, const char *text, uint8_t colour) {
  if (!text) return;
  // 32-bit positions: a long string must stop at the edge, not wrap around.
  int32_t left = x;
  for (const char *p = text; *p != '\0' && left < ScreenWidth; ++p, left += 8) {
    const FontGlyph *g = glyph_of(uint8_t(*p));
    if (!g) continue;
    for (int16_t j = 0; j < 8; ++j) {
      int32_t column = left + j;
      if (column >= ScreenWidth) break;
      uint8_t bits = g->columns[j];
      // Stops once no ink is left below: 0x05 sets rows 0 and 2 and ends after three passes.
      for (int16_t k = 0; k < 8 && bits; ++k, bits >>= 1) {
        if (bits & 1) fb_put(int16_t(column), int16_t(y + k), colour);
      }
    }
  }
}

void draw_text_scaled(int16_t x, int16_t y, const char *text, uint8_t colour, int16_t scale) {
  if (!text || scale < 1) return;
  int32_t n = scale;
  int32_t left = x;
  for (const char *p = text; *p != '\0' && left < ScreenWidth; ++p, left += 8 * n) {
    const FontGlyph *g = glyph_of(uint8_t(*p));
    if (!g) continue;
    for (int16_t j = 0; j < 8; ++j) {
      int32_t column = left + n * j;
      if (column >= ScreenWidth) break;
      uint8_t bits = g->columns[j];
      for (int16_t k = 0; k < 8; ++k) {
        if (!(bits & (1 << k))) continue;
        int32_t top = int32_t(y) + n * k;
        // Later rows lie lower still, so the rest of the column can be skipped.
        if (top >= ScreenHeight) break;
        // fill_rect clips the block at the right and bottom edges.
        fill_rect(int16_t(column), int16_t(top), int16_t(n), int16_t(n), colour);
      }
    }
  }
}

// The loop body runs before the test, so 0 still draws one digit; 305 puts 5 at x, 0 at x - 8 and
// 3 at x - 16.
void draw_number(int16_t x, int16_t y, uint32_t value, uint8_t d) {
  const uint8_t map[4] = {0, d, uint8_t(d + 2), uint8_t(d + 4)};
  do {
    const uint8_t *pixels = digit_pixels[value % 10].pixels;
    for (int16_t r = 0; r < 10; ++r) {
      for (int16_t c = 0; c < 10; ++c) {
        uint8_t p = pixels[r * 10 + c];
        // Pictures are 10 wide but 8 apart, so skipping zeros keeps the overlapped digit's ink.
        if (p != 0) fb_put(int16_t(x + c), int16_t(y + r), map[p]);
      }
    }
    value /= 10;
    x = int16_t(x - DigitAdvance);
  } while (value != 0);
}
