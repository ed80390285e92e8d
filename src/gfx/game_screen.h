// The game screen: the playfield cells, the fixed layout around them and the
// HUD values.
#pragma once

#include <stdint.h>

// One HUD row. The digits stand at rows y .. y + 9 with the units digit at
// x HudUnitsX, the label at HudLabelX, y + HudLabelDrop (its shadow one pixel
// to the right); the row's area spans y - 2 .. y + 11.
struct HudCounter {
  uint8_t y;
  const char *label;  // null ends the table
  const uint32_t *value;
  uint32_t cached;  // the field's value last drawn; HudNotDrawn after a layout
  uint8_t colour;   // digit colour: 1 block colour A, 2 block colour B
};

constexpr int16_t HudUnitsX = 304;
constexpr int16_t HudLabelX = 172;
constexpr int16_t HudLabelDrop = 1;

// The widest value a field holds: six digits reach x 264 of the field's
// 260..314, a seventh would stand on the label.
constexpr uint32_t HudFieldMax = 999999u;
// What a row's field shows of its counter: the counter, or HudFieldMax for
// one wider than the field (a loaded record the game never makes, which no
// game's score beats). No value it gives is HudNotDrawn.
constexpr uint32_t hud_field_value(uint32_t counter) {
  return counter < HudFieldMax ? counter : HudFieldMax;
}

constexpr uint32_t HudNotDrawn = 0xFFFFFFFFu;

// Score, Blocks, High Score and the terminator. The game binds the value
// pointers before the first layout.
extern HudCounter hud_table[4];

// The help panel's lines, ended by a null pointer; "" is a paragraph gap.
extern const char *const help_lines[];

extern const char *const game_header;
extern const char *const version_tag;
extern const char *const KeyHelp;

// Paints the 10x10 cell at pixel (column * 10 + 5, row * 10 + 35) for a
// CellKind 0..6; any other kind draws nothing. The signature is the
// playfield's painter.
void draw_cell(int16_t column, int16_t row, bool in_sweeper_column, uint8_t kind);

// The whole game screen except the cells and the HUD values; marks every HUD
// row of the table as not drawn.
void draw_game_layout(HudCounter *table);
// Redraws one row's field from its cached value, as hud_field_value shows it.
void draw_hud_value(const HudCounter &row);
