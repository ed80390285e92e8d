// The sweeper: a line that crosses the board one column per 200 ms step,
// flags the square cells it passes, and on wrapping removes and scores them.
#include "game/playfield.h"

namespace {

// Block-pattern and colour-theme milestones, in removed cells.
const uint32_t CellsPerPattern = 30;
const uint32_t CellsPerTheme = 23;
const int16_t PointsPerCell = 10;
// A sweep of more cells than this brings a new backdrop.
const int16_t CellsForBackground = 10;

}  // namespace

void Playfield::flag_column(int16_t column) {
  for (int16_t y = 0; y < height; ++y) {
    const int16_t i = cell_index(column, y);
    if (i < 0) continue;
    const CellFlags cell = cells[i];
    if ((cell & CellColourMask) != 0 && (cell & InSquare) && !(cell & Swept))
      cells[i] = static_cast<CellFlags>(cell | Swept | Dirty);
  }
}

void Playfield::mark_column_dirty(int16_t column) {
  for (int16_t y = 0; y < height; ++y) set_dirty(column, y);
}

SweepMilestones Playfield::sweep_step() {
  SweepMilestones passed = {0, 0, false};
  flag_column(sweeper_column);
  // The painter draws the line through the empty cells of the sweeper's
  // column, so the column it leaves must be painted again.
  mark_column_dirty(sweeper_column);
  sweeper_column = static_cast<int16_t>(sweeper_column + 1);
  if (sweeper_column == width) {
    // At most 224 cells of 10 points, times 10: 22 400 fits 16 bits.
    int16_t value = 0;
    for (int16_t y = 0; y < height; ++y) {
      for (int16_t x = 0; x < width; ++x) {
        CellFlags &cell = cells[y * width + x];
        if (!(cell & Swept)) continue;
        cell = static_cast<CellFlags>((cell & ~(CellColourMask | Swept)) | Dirty);
        value = static_cast<int16_t>(value + PointsPerCell);
        ++blocks_cleared;
        // Tested per cell, so one wrap can pass several milestones.
        if (blocks_cleared % CellsPerPattern == 0) {
          ++passed.block_patterns;
          mark_all_dirty();
        }
        if (blocks_cleared % CellsPerTheme == 0) ++passed.themes;
      }
    }
    passed.new_background = value > CellsForBackground * PointsPerCell;
    // The multiplier applies to the whole sweep.
    if (value > 16 * PointsPerCell)
      value = static_cast<int16_t>(value * 10);
    else if (value > 8 * PointsPerCell)
      value = static_cast<int16_t>(value * 2);
    score += static_cast<uint32_t>(value);
    if (score > ScoreLimit) score = ScoreLimit;
    evaluate_squares();
    sweeper_column = 0;
  }
  mark_column_dirty(sweeper_column);
  return passed;
}

void Playfield::ease_score() {
  if (shown_score < score) shown_score += (score - shown_score) / 2;
  if (score - shown_score < 2) shown_score = score;
}
