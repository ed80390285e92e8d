/*
 * Compares the field with fixed bounds, from the score through the cells and the piece to the
 * queue, and returns at the first breach without changing anything.
 */
#include "support/game_rules.h"

const char *broken_game_rule(const Playfield &field) {
  if (field.score > ScoreLimit) return "score above 999999";
  if (field.shown_score > field.score) return "shown score above the score";
  // Thirty cleared blocks need at least 300 points. A score at ScoreLimit is exempt, since it
  // can't rise with further blocks.
  if (field.blocks_cleared * 10 > field.score && field.score != ScoreLimit)
    return "fewer than ten points a cleared block";
  for (const CellFlags cell : field.cells) {
    if ((cell & CellColourMask) == 0 && (cell & Swept)) return "an empty cell is swept";
    if (cell & 0xC0) return "bits 6-7 of a cell are set";
  }
  if (field.current != nullptr) {
    if (field.current->column < 0 || field.current->column > 14) return "piece column";
    if (field.current->row < -1 || field.current->row > 12) return "piece row";
  }
  if (field.sweeper_column < 0 || field.sweeper_column > 15) return "sweeper column";
  if (field.queue.next_index < 1 || field.queue.next_index > 12) return "queue index";
  return nullptr;
}
