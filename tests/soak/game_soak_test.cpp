// Hours of one game on the virtual clock, in this process, played by a
// player that looks at the board: for every new piece it tries each turn
// and each column on a copy of the field under the game's own rules, and
// takes the place that makes the most squares and keeps the stack lowest.
// Every rule of the game is checked after every pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "screens/run_state.h"
#include "support/game_rules.h"
#include "support/in_process_run.h"

namespace {

struct Placement {
  int16_t turns = 0;
  int16_t column = PieceStartColumn;
  long value = -1000000000L;
};

int16_t column_height(const Playfield &field, int16_t x) {
  for (int16_t y = 0; y < PlayfieldRows; ++y)
    if (field.colour_at(x, y) != 0) return static_cast<int16_t>(PlayfieldRows - y);
  return 0;
}

int16_t stack_height(const Playfield &field) {
  int16_t h = 0;
  for (int16_t x = 0; x < PlayfieldColumns; ++x)
    if (column_height(field, x) > h) h = column_height(field, x);
  return h;
}

// Squares count most; then a low stack, above all where pieces come in
// (columns 7 and 8), an even one, and cells beside a cell of their colour
// (half a square already).
long board_value(const Playfield &field) {
  long squares = 0, neighbours = 0, bumps = 0;
  for (int16_t y = 0; y < PlayfieldRows; ++y)
    for (int16_t x = 0; x < PlayfieldColumns; ++x) {
      squares += field.in_square(x, y);
      const uint8_t c = field.colour_at(x, y);
      if (c != 0 && x + 1 < PlayfieldColumns && field.colour_at(int16_t(x + 1), y) == c)
        ++neighbours;
    }
  for (int16_t x = 0; x + 1 < PlayfieldColumns; ++x)
    bumps += std::abs(column_height(field, x) - column_height(field, int16_t(x + 1)));
  const int16_t entry = std::max(column_height(field, 7), column_height(field, 8));
  return 1000 * squares + 15 * neighbours - 8 * bumps - 40L * stack_height(field) - 200L * entry;
}

// The current piece turned and moved, dropped until the next one comes, and
// the loose cells settled; false when it could not get there or the game
// would end.
bool place(Playfield &trial, int16_t turns, int16_t column) {
  for (int16_t t = 0; t < turns; ++t) trial.rotate_piece();
  const int16_t moves = static_cast<int16_t>(column - trial.current->column);
  for (int16_t m = 0; m < std::abs(moves); ++m) trial.move_piece(moves < 0 ? -1 : 1);
  if (trial.current->column != column) return false;
  const int16_t index = trial.queue.next_index;
  for (int16_t step = 0; step < 20 && trial.queue.next_index == index && !trial.game_over; ++step)
    trial.drop_step();
  for (int16_t step = 0; step < 20; ++step) trial.gravity();
  trial.evaluate_squares();
  return !trial.game_over;
}

Playfield copy_of(const Playfield &field) {
  Playfield copy = field;
  copy.current = copy.queue.pieces + (field.current - field.queue.pieces);
  return copy;
}

// The best place for the current piece, looking `depth` pieces ahead (the
// sequence of pieces is fixed, so the next one is known).
Placement best_placement(const Playfield &field, int depth) {
  Placement best;
  for (int16_t turns = 0; turns < 4; ++turns) {
    for (int16_t column = 0; column <= PlayfieldColumns - 2; ++column) {
      Playfield trial = copy_of(field);
      if (!place(trial, turns, column)) continue;
      const long value =
          depth > 1 && trial.current ? best_placement(trial, depth - 1).value : board_value(trial);
      if (value > best.value) best = {turns, column, value};
    }
  }
  return best;
}

TEST(GameSoak, AGameOfThreeVirtualHoursKeepsEveryRule) {
  constexpr uint64_t Hours = 3;
  HeadlessOptions options;
  // Fast machine, OPL-2 music on the Adlib card, then the game.
  options.keys = {{100000, KeyEnter},
                  {200000, KeyDown},
                  {300000, KeyEnter},
                  {400000, 'y'},
                  {1000000, KeySpace}};
  options.until_us = Hours * 3600 * 1000000;
  uint64_t passes = 0;
  int16_t seen_index = -1;
  std::string broken;
  int16_t highest = 0;
  const int code = run_in_process(options, [&] {
    const Playfield *field = run_state().field;
    if (field == nullptr || !broken.empty()) return;
    ++passes;
    if (const char *rule = broken_game_rule(*field)) broken = rule;
    if (stack_height(*field) > highest) highest = stack_height(*field);
    // A new piece: turn and move it where it does best, then let it fall.
    if (field->current != nullptr && field->queue.next_index != seen_index) {
      seen_index = field->queue.next_index;
      const Placement place = best_placement(*field, 2);
      for (int16_t t = 0; t < place.turns; ++t) type_key_now(KeyUp);
      const int16_t moves = static_cast<int16_t>(place.column - field->current->column);
      for (int16_t m = 0; m < (moves < 0 ? -moves : moves); ++m)
        type_key_now(moves < 0 ? KeyLeft : KeyRight);
    }
  });
  const Playfield &field = *run_state().field;
  RecordProperty("passes", std::to_string(passes));
  RecordProperty("score", std::to_string(field.score));
  RecordProperty("highest_stack", std::to_string(highest));
  EXPECT_TRUE(broken.empty()) << broken;
  EXPECT_EQ(code, 124) << "the game ended before " << Hours << " hours";
  EXPECT_FALSE(field.game_over);
  EXPECT_GT(field.score, 0u);
  std::printf("game soak: %llu passes, score %u, %u cells cleared, highest stack %d\n",
              static_cast<unsigned long long>(passes), field.score, field.blocks_cleared, highest);
}

}  // namespace
