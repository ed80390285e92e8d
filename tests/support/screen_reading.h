// The 320x200 screen as a real window or an emulator showed it, read the way
// the tests that drive them need: against the headless target's indexed
// pictures by the palette entries that keep their colour while a screen
// animates, and the playfield cell by cell.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "support/png_picture.h"

// 8-bit RGB, row-major; empty when no picture could be taken.
struct Frame {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  bool empty() const { return rgb.empty(); }
  const uint8_t *at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

Frame frame_of(const Picture &picture);

struct Box {
  int x = 0, y = 0, width = 320, height = 200;
};

// Places on the screens that name what is shown.
inline constexpr Box GameHeader{0, 0, 320, 20};         // name and key help
inline constexpr Box TitleHeader{0, 0, 320, 36};        // frame and top of the name
inline constexpr Box MessageStrip{0, 180, 320, 20};     // pause, game over, song
inline constexpr Box DialogBox{100, 80, 120, 40};       // the quit dialog
inline constexpr Box ScoreDigits{260, 35, 55, 14};      // the HUD's score
inline constexpr Box HighScoreLabel{170, 161, 90, 14};  // "High Score:", left of its field

// Whether palette entry i keeps its colour while a screen animates; the
// gradients (16..79, 81..144) cycle and the title theme (152..211) changes.
bool fixed_entry(int i);

// The pixels of the box that the reference draws in a fixed entry and the
// frame shows otherwise, compared as 6-bit DAC values (widening them to 8
// bits may round differently).
int differing_fixed_pixels(const Frame &frame, const Picture &reference, const Box &box = {});

// The pixels of the box drawn in the block colours (entries 1..6: the HUD's
// digits, the blocks) in one picture and not in the other; the backdrop
// behind them may cycle.
int differing_ink_pixels(const Frame &frame, const Picture &reference, const Box &box);

// The number a HUD row shows with its top at y (37 Score, 54 Blocks, 163
// High Score), read digit by digit leftwards from the units at x 304 while
// a digit's place holds ink: "" for none, '?' for ink that is no digit.
std::string read_hud_number(const Frame &frame, const Picture &reference, int y);

// The playfield as drawn: each cell 0 (no block), 1 (colour A) or 2 (colour
// B), top row first. The block colours are palette entries 1..6, whose
// values `reference` gives.
using Board = std::array<std::array<uint8_t, 16>, 14>;
Board read_board(const Frame &frame, const Picture &reference);

// How many cells of rows first..last (inclusive) hold a block.
int blocks_in_rows(const Board &board, int first, int last);
