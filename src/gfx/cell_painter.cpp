// The playfield cell painter.
#include "gfx/backdrop.h"
#include "gfx/framebuffer.h"
#include "gfx/game_screen.h"
#include "gfx/glyphs.h"
#include "screens/settings.h"

namespace {

constexpr int16_t cell_size = 10;
// Entry 81 is the first of the dim gradient: the background of plain and
// squared blocks cycles with the backdrop.
constexpr uint8_t cell_background = 81;
constexpr uint8_t slow_empty_colour = 48;
constexpr uint8_t sweeper_colour = 16;

void paint_block(int16_t px, int16_t py, uint8_t kind) {
  uint8_t b = (kind & 1) ? 1 : 2;  // odd kinds colour A, even colour B
  uint8_t map[4];
  if (kind <= 2) {
    map[0] = cell_background, map[1] = b, map[2] = uint8_t(b + 2), map[3] = uint8_t(b + 4);
  } else if (kind <= 4) {
    map[0] = cell_background, map[1] = b, map[2] = b, map[3] = b;
  } else {
    map[0] = b, map[1] = uint8_t(b + 2), map[2] = uint8_t(b + 2), map[3] = uint8_t(b + 2);
  }
  const uint8_t *pattern = current_block_pattern.pixels;
  uint8_t row[cell_size];
  for (int16_t r = 0; r < cell_size; ++r) {
    for (int16_t c = 0; c < cell_size; ++c) row[c] = map[pattern[r * cell_size + c] & 3];
    fb_write_row(px, int16_t(py + r), row, cell_size);
  }
}

void paint_empty(int16_t px, int16_t py, bool in_sweeper_column) {
  if (settings.machine_speed == SpeedSlow) {
    fill_rect(px, py, cell_size, cell_size, slow_empty_colour);
    return;
  }
  uint16_t kind = settings.machine_speed == SpeedMedium ? uint16_t(Flat) : background_index;
  if (in_sweeper_column) {
    draw_vline(px, py, cell_size, sweeper_colour);
    fill_backdrop(int16_t(px + 1), py, cell_size - 1, cell_size, kind, ShadeDim);
  } else {
    fill_backdrop(px, py, cell_size, cell_size, kind, ShadeDim);
  }
}

}  // namespace

void draw_cell(int16_t column, int16_t row, bool in_sweeper_column, uint8_t kind) {
  if (kind > 6) return;
  int16_t px = int16_t(column * cell_size + 5);
  int16_t py = int16_t(row * cell_size + 35);
  if (kind == 0) {
    paint_empty(px, py, in_sweeper_column);
  } else {
    paint_block(px, py, kind);
  }
}
