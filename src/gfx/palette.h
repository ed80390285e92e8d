// The palette layout, the 22 colour themes and the cycling gradient.
//
// Entries: 0 black; 1..6 block colours A, B, lighter A, lighter B, darker A,
// darker B; 8..11 greys; 16..79 bright and 81..144 dim gradient (rotated by
// cycle_palette); 146..151 the grey set; 152..211 the title theme in ten
// brightness steps. Nothing else is written or drawn with.
#pragma once

#include <stdint.h>

// 8-bit components as R, G, B each.
struct ColourTheme {
  uint8_t a[3];
  uint8_t b[3];
  uint8_t high[3];
  uint8_t low[3];
};

// 6-bit DAC components.
struct DacColour {
  uint8_t r;
  uint8_t g;
  uint8_t b;
};

constexpr uint16_t ThemeCount = 22;
extern const ColourTheme ThemeTable[ThemeCount];

extern DacColour Gradient[64];
// Only counts up (wrapping at 65536); used modulo 22. Starts at 1.
extern uint16_t colour_theme_index;
// 0..21; the theme of entries 152..211. Starts at 1.
extern uint16_t title_theme_index;

// Writes entries base..base+5 from the theme at brightness percent (10..100).
void set_colour_set(uint8_t base, const ColourTheme &theme, uint8_t brightness);
// Fills Gradient from theme t mod 22; writes no DAC entry.
void build_gradient(uint16_t t);
// Writes 16..79 and 81..144 from Gradient rotated by the low 6 bits of phase.
void cycle_palette(uint16_t phase);
// Moves the block colours (entries 1..6) and the gradient to the next theme.
void next_theme();
// Writes the whole palette layout with the gradient of theme t.
void setup_palette(uint16_t t);
