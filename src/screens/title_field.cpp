// The perspective block fields of the title screen. Each row is a strip of the
// floor map seen at its distance: the strip's edges f and w are kept in
// eighths of a pixel and move by a fixed amount per row, so the strip narrows
// and moves outwards as it rises.
#include "gfx/framebuffer.h"
#include "gfx/glyphs.h"
#include "screens/settings.h"
#include "screens/title_screen.h"

const uint8_t PerspectiveTable[20] = {36, 40,  44,  48,  54,  60,  66,  72,  80,  86,
                                      92, 100, 108, 116, 124, 132, 140, 150, 160, 171};
const uint8_t ShadeOffset[4] = {0, 0, 2, 4};

namespace {

enum : int16_t { FieldBottom = 170, FieldTop = 36, ThemeBase = 152 };

// The number of table entries at or below y: the band, 1..19 for field rows.
int16_t band_of(int16_t y) {
  int16_t k = 0;
  while (k < 20 && PerspectiveTable[k] <= y) ++k;
  return k;
}

}  // namespace

void compute_floor_map(FloorMap &map) {
  for (int16_t i = 0; i < FloorMapRows * FloorMapColumns; ++i)
    map[i / FloorMapColumns][i % FloorMapColumns] = static_cast<uint8_t>((i + i / 7 + i / 11) % 3);
}

void draw_block_field(const FloorMap &map, int16_t scroll, bool frame_done) {
  const bool medium = settings.machine_speed == SpeedMedium;
  const bool slow = settings.machine_speed == SpeedSlow;
  const int16_t steps = medium ? 2 : 1;
  int16_t f = 240;
  int16_t w = 1200;
  int16_t y = FieldBottom;
  uint8_t row[160];

  while (y >= FieldTop && !(slow && frame_done)) {
    const int16_t cell_width = static_cast<int16_t>((w - f) >> 3);
    const int16_t k = band_of(y);
    const int16_t band_top = PerspectiveTable[k - 1];
    const int16_t band_height = static_cast<int16_t>(PerspectiveTable[k] - band_top);
    const int16_t pattern_row = static_cast<int16_t>((y - band_top) * 10 / band_height);
    // Far bands take the darker brightness groups of the title theme.
    const int16_t base = static_cast<int16_t>(ThemeBase + 6 * ((20 - k) / 2));
    const bool dim = y >= 71 && y <= 119;
    const int16_t map_row =
        static_cast<int16_t>((k - scroll % FloorMapRows + FloorMapRows) % FloorMapRows);
    const uint8_t *pattern = current_block_pattern.pixels + pattern_row * 10;

    const int16_t x_first = static_cast<int16_t>(f >> 3);
    const int16_t x_end = static_cast<int16_t>(w >> 3);
    for (int16_t x = x_first; x < x_end; ++x) {
      const int16_t u = static_cast<int16_t>(8 * x - f);
      int16_t c = static_cast<int16_t>(u / cell_width);
      // The edges keep c within 0..7 on every row; the guard keeps the map
      // read in bounds should they ever change.
      if (c > FloorMapColumns - 1) c = FloorMapColumns - 1;
      const uint8_t cell = map[map_row][c];
      uint8_t colour = 0;
      if (cell != 0) {
        // The first pixel of a row may lie up to 7/8 of a pixel left of the
        // strip (u < 0); it takes the pattern's first column.
        int16_t p = static_cast<int16_t>(u % cell_width * 10 / cell_width);
        if (p < 0) p = 0;
        const uint8_t pixel = pattern[p];
        if (pixel != 0) {
          colour = static_cast<uint8_t>(base + ShadeOffset[pixel] + cell - 1);
          // Three brightness groups darker behind the centre text.
          if (dim && x > 70) colour = static_cast<uint8_t>(colour + 18);
        }
      }
      row[x - x_first] = colour;
    }

    const int16_t width = static_cast<int16_t>(x_end - x_first);
    fb_write_row(x_first, y, row, width);
    uint8_t mirrored[160];
    for (int16_t i = 0; i < width; ++i) mirrored[i] = row[width - 1 - i];
    fb_write_row(static_cast<int16_t>(319 - (x_end - 1)), y, mirrored, width);

    // The row's own y decides both repeats on SpeedMedium.
    for (int16_t i = 0; i < steps; ++i) {
      f = static_cast<int16_t>(f - 1);
      if (y % 3 == 0) {
        f = static_cast<int16_t>(f - 1);
        w = static_cast<int16_t>(w + 2);
      }
      w = static_cast<int16_t>(w - 7);
    }
    y = static_cast<int16_t>(y - steps);
  }
}
