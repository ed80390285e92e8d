// The playfield cell painter.
#include "gfx/backdrop.h"
#include "gfx/framebuffer.h"
#include "gfx/game_screen.h"
#include "gfx/glyphs.h"
#include "settings/settings.h"

namespace {

constexpr int16_t CellSize = 10;
// Entry 81 is the first of the dim gradient: the background of plain and
// squared blocks cycles with the backdrop.
constexpr uint8_t CellBackground = 81;
constexpr uint8_t SlowEmptyColour = 48;
// First entry of the bright gradient, so cycle_palette keeps changing the line's colour.
constexpr uint8_t SweeperColour = 16;

// Translates each pattern value through a four-entry colour map, so one unpacked pattern serves
// kinds 1 to 6.
void paint_block(int16_t px, int16_t py, uint8_t kind) {
  uint8_t b = (kind & 1) ? 1 : 2;  // odd kinds colour A, even colour B
  uint8_t map[4];
  if (kind <= 2) {
    // set_colour_set(1, ...) puts the lighter shades at b + 2 and the darker at b + 4: kind 1 maps
    // to 81, 1, 3, 5.
    map[0] = CellBackground, map[1] = b, map[2] = uint8_t(b + 2), map[3] = uint8_t(b + 4);
  } else if (kind <= 4) {
    map[0] = CellBackground, map[1] = b, map[2] = b, map[3] = b;
  } else {
    map[0] = b, map[1] = uint8_t(b + 2), map[2] = uint8_t(b + 2), map[3] = uint8_t(b + 2);
  }
  const uint8_t *pattern = current_block_pattern.pixels;
  uint8_t row[CellSize];
  for (int16_t r = 0; r < CellSize; ++r) {
    for (int16_t c = 0; c < CellSize; ++c) row[c] = map[pattern[r * CellSize + c] & 3];
    fb_write_row(px, int16_t(py + r), row, CellSize);
  }
}

void paint_empty(int16_t px, int16_t py, bool in_sweeper_column) {
  // Returns before in_sweeper_column is tested, so slow machines show no sweeper line.
  if (settings.machine_speed == SpeedSlow) {
    fill_rect(px, py, CellSize, CellSize, SlowEmptyColour);
    return;
  }
  uint16_t kind = settings.machine_speed == SpeedMedium ? uint16_t(Flat) : background_index;
  if (in_sweeper_column) {
    draw_vline(px, py, CellSize, SweeperColour);
    // One pixel in and one narrower, which keeps the line from being painted over.
    fill_backdrop(int16_t(px + 1), py, CellSize - 1, CellSize, kind, ShadeDim);
  } else {
    fill_backdrop(px, py, CellSize, CellSize, kind, ShadeDim);
  }
}

}  // namespace

void draw_cell(int16_t column, int16_t row, bool in_sweeper_column, uint8_t kind) {
  if (kind > 6) return;
  // Column 15 gives px 155, so the last cell ends at 164, just before the divider at 165.
  int16_t px = int16_t(column * CellSize + 5);
  int16_t py = int16_t(row * CellSize + 35);
  if (kind == 0) {
    paint_empty(px, py, in_sweeper_column);
  } else {
    paint_block(px, py, kind);
  }
}
