// The game board and the whole state of one game. Every rule is an operation
// on it; it knows nothing of pixels and tells the drawing code what changed
// through the Dirty bit of each cell, and through what sweep_step returns
// when the look of the game is to move on.
#pragma once

#include <stdint.h>

#include "game/cell_flags.h"
#include "game/piece.h"

enum : int16_t { PlayfieldColumns = 16, PlayfieldRows = 14 };

enum : uint32_t { ScoreLimit = 999999 };

// The milestones of blocks_cleared that one sweep_step passed, for its
// caller to move the look on by: one block pattern per 30 removed cells, one
// colour theme per 23, and a new backdrop after a sweep of more than ten.
// A wrap can pass several of each.
struct SweepMilestones {
  uint8_t block_patterns;
  uint8_t themes;
  bool new_background;
};

// Called by render for each changed cell; kind is a CellKind.
typedef void (*CellPainter)(int16_t x, int16_t y, bool in_sweeper_column, uint8_t kind);

struct Playfield {
  int16_t width;
  int16_t height;
  CellFlags cells[PlayfieldColumns * PlayfieldRows];  // row by row from the top
  int16_t sweeper_column;
  Piece *current;  // a record inside queue, moved in place; nullptr for none
  uint16_t fast_drop;
  PieceQueue queue;
  uint32_t score;
  uint32_t shown_score;  // what the HUD shows, eased toward score
  uint32_t blocks_cleared;
  uint16_t game_over;

  Playfield();

  // Grid access. Positions outside the grid read as empty and are never
  // written; only the first piece of a game reaches outside (row -1).
  int16_t cell_index(int16_t x, int16_t y) const;
  uint8_t colour_at(int16_t x, int16_t y) const;
  bool in_square(int16_t x, int16_t y) const;
  void set_colour(int16_t x, int16_t y, uint8_t colour);
  void set_in_square(int16_t x, int16_t y);
  void set_dirty(int16_t x, int16_t y);
  void mark_all_dirty();

  void evaluate_squares();
  void gravity();
  void gameplay_tick();
  void render(CellPainter painter);

  // The falling piece.
  uint8_t piece_colour_at(int16_t x, int16_t y) const;
  void mark_piece_dirty();
  void spawn_piece();
  void drop_step();
  void move_piece(int16_t dx);
  void rotate_piece();

  // The sweeper, clearing and scoring.
  void flag_column(int16_t column);
  void mark_column_dirty(int16_t column);
  SweepMilestones sweep_step();
  void ease_score();
};
