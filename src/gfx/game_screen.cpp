// The layout of the game screen and the HUD values.
#include "gfx/game_screen.h"

#include "gfx/backdrop.h"
#include "gfx/framebuffer.h"
#include "gfx/text.h"

HudCounter hud_table[4] = {
    {37, "Score:", nullptr, HudNotDrawn, 1},
    {54, "Blocks:", nullptr, HudNotDrawn, 1},
    {163, "High Score:", nullptr, HudNotDrawn, 2},
    {0, nullptr, nullptr, 0, 0},
};

const char *const help_lines[] = {
    "Create 2x2 blocks",
    "of the same color",
    "",
    "The sweeper marks",
    "blocks, which are",
    "removed  when the",
    "sweeper  restarts",
    "Clear more blocks",
    "per sweep = bonus",
    nullptr,
};

const char *const game_header = "Krambolo";
const char *const version_tag = "r29";
const char *const KeyHelp = "Arrows Space  p pause  s song  q quit";

namespace {

struct BackdropArea {
  int16_t x, y, width, height;
  uint8_t shade;
};

// Everything around the playfield and the HUD fields. Each area's pattern is
// computed from absolute positions, so the order only matters where areas
// would overlap, and none do.
constexpr BackdropArea layout_areas[] = {
    {0, 0, 320, 30, ShadeDim},        // header band
    {0, 30, 5, 170, ShadeBright},     // left edge
    {0, 30, 320, 5, ShadeBright},     // strip above playfield and panel
    {5, 175, 315, 25, ShadeBright},   // bottom band
    {165, 35, 5, 140, ShadeBright},   // divider
    {315, 35, 5, 140, ShadeBright},   // right edge
    {170, 49, 145, 3, ShadeBright},   // separator below Score
    {170, 66, 145, 6, ShadeBright},   // separator below Blocks
    {170, 155, 145, 6, ShadeBright},  // separator above High Score
    {170, 72, 145, 83, ShadeDim},     // help panel
};

// Pass 0 is the shadow in colour 0, pass 1 the text one pixel to the right;
// every colour is factor * pass.
void draw_texts(int16_t pass) {
  int16_t header_length = int16_t(text_length(game_header));
  int16_t x0 = int16_t(160 - 4 * (header_length + text_length(version_tag) + 1) + pass);
  draw_text(x0, 5, game_header, uint8_t(9 * pass));
  draw_text(int16_t(x0 + 8 * (header_length + 1)), 5, version_tag, uint8_t(11 * pass));
  draw_text(int16_t(160 - 4 * text_length(KeyHelp) + pass), 17, KeyHelp, uint8_t(11 * pass));
  int16_t y = 76;
  int16_t factor = 10;
  for (const char *const *line = help_lines; *line; ++line) {
    if (**line == '\0') {
      factor = 11;
      y = int16_t(y + 3);
    } else {
      draw_text(int16_t(174 + pass), y, *line, uint8_t(factor * pass));
      y = int16_t(y + 9);
    }
  }
}

}  // namespace

void draw_game_layout(HudCounter *table) {
  for (const BackdropArea &a : layout_areas) {
    fill_backdrop(a.x, a.y, a.width, a.height, background_index, a.shade);
  }
  draw_texts(0);
  draw_texts(1);
  for (HudCounter *row = table; row && row->label; ++row) {
    int16_t y = row->y;
    fill_backdrop(170, int16_t(y - 2), 145, 14, background_index, ShadeDim);
    draw_text(int16_t(HudLabelX + 1), int16_t(y + HudLabelDrop), row->label, 0);
    draw_text(HudLabelX, int16_t(y + HudLabelDrop), row->label, 9);
    row->cached = HudNotDrawn;
  }
  draw_corners(0, 8, 0);
}

void draw_hud_value(const HudCounter &row) {
  int16_t y = row.y;
  fill_backdrop(260, int16_t(y - 2), 55, 14, background_index, ShadeDim);
  draw_number(HudUnitsX, y, hud_field_value(row.cached), row.colour);
}
