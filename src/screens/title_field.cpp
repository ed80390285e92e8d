// The perspective block fields of the title screen. Each row is a strip of the
// floor map seen at its distance: the strip's edges f and w are kept in
// eighths of a pixel and move by a fixed amount per row, so the strip narrows
// and moves outwards as it rises.
#include "gfx/framebuffer.h"
#include "gfx/glyphs.h"
#include "screens/title_screen.h"
#include "settings/settings.h"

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

  while (y >= FieldTop && !(slow && frame_done)) {
    const int16_t cell_width = static_cast<int16_t>((w - f) >> 3);
    const int16_t k = band_of(y);
    const int16_t band_top = PerspectiveTable[k - 1];
    const int16_t band_height = static_cast<int16_t>(PerspectiveTable[k] - band_top);
    const int16_t pattern_row = static_cast<int16_t>((y - band_top) * 10 / band_height);
    // Far bands take the darker brightness groups of the title theme.
    const int16_t base = static_cast<int16_t>(ThemeBase + 6 * ((20 - k) / 2));
    const bool Dim = y >= 71 && y <= 119;
    const int16_t map_row =
        static_cast<int16_t>((k - scroll % FloorMapRows + FloorMapRows) % FloorMapRows);
    const uint8_t *pattern = current_block_pattern.pixels + pattern_row * 10;

    const int16_t x_first = static_cast<int16_t>(f >> 3);
    const int16_t x_end = static_cast<int16_t>(w >> 3);
    const int16_t width = static_cast<int16_t>(x_end - x_first);
    const uint8_t *map_cells = map[map_row];
    // The colour of a block pixel is shade[pattern value] + cell, three
    // brightness groups darker behind the centre text (from x = 71 on the
    // rows that have it).
    uint8_t plain[4], darker[4];
    for (int16_t v = 1; v < 4; ++v) {
      plain[v] = static_cast<uint8_t>(base + ShadeOffset[v] - 1);
      darker[v] = static_cast<uint8_t>(plain[v] + 18);
    }
    const int16_t dim_from = Dim ? static_cast<int16_t>(71 - x_first) : width;
    // The pattern column moves on by 80 / S and a remainder each pixel.
    const int16_t p_step = static_cast<int16_t>(80 / cell_width);
    const int16_t q_step = static_cast<int16_t>(80 % cell_width);

    // The strip is drawn column by column of the map: a column covers the
    // pixels whose u = 8x - f falls in [c S, (c + 1) S), so within it u mod S
    // (r) grows by 8 a pixel and the pattern column p = 10 r / S (with q the
    // remainder) follows from one division per column.
    uint8_t row[160];
    uint8_t mirrored[160];
    uint8_t *out = row;
    uint8_t *mirror = mirrored + width;
    int16_t i = 0;
    int16_t c = 0;
    int16_t r = static_cast<int16_t>(8 * x_first - f);
    if (r < 0) {
      // The first pixel may lie up to 7/8 of a pixel left of the strip; it
      // takes column 0 and the pattern's first column.
      const uint8_t value = map_cells[0] != 0 ? pattern[0] : 0;
      const uint8_t *shade = dim_from <= 0 ? darker : plain;
      *out++ = *--mirror = value == 0 ? 0 : static_cast<uint8_t>(shade[value] + map_cells[0]);
      i = 1;
      r = static_cast<int16_t>(r + 8);
    }
    while (i < width) {
      int16_t run = static_cast<int16_t>((cell_width - 1 - r) / 8 + 1);
      if (run > width - i) run = static_cast<int16_t>(width - i);
      // The edges keep c within 0..7 on every row; the guard keeps the map
      // read in bounds should they ever change.
      const uint8_t cell = map_cells[c > FloorMapColumns - 1 ? FloorMapColumns - 1 : c];
      uint8_t *const end = out + run;
      if (cell == 0) {
        while (out != end) *out++ = *--mirror = 0;
      } else {
        int16_t p = static_cast<int16_t>(10 * r / cell_width);
        int16_t q = static_cast<int16_t>(10 * r % cell_width);
        // The plain part of the run, then the darker one.
        uint8_t *const plain_end = i + run <= dim_from ? end : i >= dim_from ? out : row + dim_from;
        for (const uint8_t *shade = plain; out != end; shade = darker) {
          uint8_t *const part_end = shade == plain ? plain_end : end;
          while (out != part_end) {
            const uint8_t value = pattern[p];
            *out++ = *--mirror = value == 0 ? 0 : static_cast<uint8_t>(shade[value] + cell);
            p = static_cast<int16_t>(p + p_step);
            q = static_cast<int16_t>(q + q_step);
            if (q >= cell_width) {
              q = static_cast<int16_t>(q - cell_width);
              ++p;
            }
          }
        }
      }
      i = static_cast<int16_t>(i + run);
      r = static_cast<int16_t>(r + 8 * run - cell_width);
      ++c;
    }

    fb_write_row(x_first, y, row, width);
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
