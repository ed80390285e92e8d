#include "gfx/palette.h"

#include "gfx/framebuffer.h"

DacColour Gradient[64];
uint16_t colour_theme_index = 1;
uint16_t title_theme_index = 1;

namespace {

// The shade formulas truncate at each step, in this order; at low brightness
// the brightness enters the lighter and darker shades twice, which is why
// they then come out darker than the base colour.
uint8_t scaled(uint16_t v, uint16_t brightness) { return uint8_t(v * brightness / 100); }
uint8_t lighter(uint8_t c, uint16_t brightness) {
  return scaled(uint16_t(63 - ((63 - c) * 4) / 10), brightness);
}
uint8_t darker(uint8_t c, uint16_t brightness) {
  return scaled(uint16_t((c * 6) / 10), brightness);
}

}  // namespace

void set_colour_set(uint8_t base, const ColourTheme &theme, uint8_t brightness) {
  // Above 100 % the shades would leave the DAC's 6-bit range.
  uint16_t b = brightness > 100 ? 100 : brightness;
  uint8_t ca[3];
  uint8_t cb[3];
  for (int k = 0; k < 3; ++k) {
    ca[k] = scaled(uint8_t(theme.a[k] >> 2), b);
    cb[k] = scaled(uint8_t(theme.b[k] >> 2), b);
  }
  set_dac_colour(base, ca[0], ca[1], ca[2]);
  set_dac_colour(uint8_t(base + 1), cb[0], cb[1], cb[2]);
  set_dac_colour(uint8_t(base + 2), lighter(ca[0], b), lighter(ca[1], b), lighter(ca[2], b));
  set_dac_colour(uint8_t(base + 3), lighter(cb[0], b), lighter(cb[1], b), lighter(cb[2], b));
  set_dac_colour(uint8_t(base + 4), darker(ca[0], b), darker(ca[1], b), darker(ca[2], b));
  set_dac_colour(uint8_t(base + 5), darker(cb[0], b), darker(cb[1], b), darker(cb[2], b));
}

void build_gradient(uint16_t t) {
  const ColourTheme &theme = ThemeTable[t % ThemeCount];
  // Symmetric about 31/32, so rotating it through the DAC loops without a jump.
  for (uint16_t i = 0; i < 32; ++i) {
    uint8_t c[3];
    for (int k = 0; k < 3; ++k) {
      c[k] = uint8_t((i * (theme.high[k] >> 2) + (31 - i) * (theme.low[k] >> 4)) / 31);
    }
    Gradient[i] = {c[0], c[1], c[2]};
    Gradient[63 - i] = {c[0], c[1], c[2]};
  }
}

void cycle_palette(uint16_t phase) {
  for (uint16_t i = 0; i < 64; ++i) {
    const DacColour &e = Gradient[(i + phase) & 63];
    set_dac_colour(uint8_t(16 + i), e.r, e.g, e.b);
    set_dac_colour(uint8_t(81 + i), uint8_t(e.r >> 2), uint8_t(e.g >> 2), uint8_t(e.b >> 2));
  }
}

void next_theme() {
  ++colour_theme_index;
  set_colour_set(1, ThemeTable[colour_theme_index % ThemeCount], 100);
  build_gradient(colour_theme_index);
}

void setup_palette(uint16_t t) {
  set_dac_colour(0, 0, 0, 0);
  set_colour_set(1, ThemeTable[colour_theme_index % ThemeCount], 100);
  set_dac_colour(8, 4, 4, 4);
  set_dac_colour(9, 63, 63, 63);
  set_dac_colour(10, 56, 56, 56);
  set_dac_colour(11, 46, 46, 46);
  set_colour_set(146, ThemeTable[0], 100);
  // The title screen keeps its index in 0..21; the remainder only guards it.
  const ColourTheme &title = ThemeTable[title_theme_index % ThemeCount];
  for (uint8_t k = 0; k < 10; ++k)
    set_colour_set(uint8_t(152 + 6 * k), title, uint8_t(100 - 10 * k));
  build_gradient(t);
  cycle_palette(0);
}
