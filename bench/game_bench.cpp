// The playfield's per-pass work on the worst board: every cell coloured and
// in a square, so gravity, square detection and the sweeper touch all 224.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "game/playfield.h"

namespace {

// Columns in pairs of one colour, A B A B ...: squares everywhere, and no
// square spans two colours.
void fill_board(Playfield &field) {
  for (int16_t y = 0; y < field.height; ++y)
    for (int16_t x = 0; x < field.width; ++x)
      field.cells[y * field.width + x] = static_cast<CellFlags>(((x / 2) % 2) + 1);
  field.evaluate_squares();
  field.current->row = -2;  // above the grid, out of the way
}

void no_paint(int16_t, int16_t, bool, uint8_t) {}

void BM_GameplayTick(benchmark::State &state) {
  Playfield field;
  fill_board(field);
  for (auto _ : state) {
    field.gameplay_tick();
    benchmark::DoNotOptimize(field.cells);
  }
}
BENCHMARK(BM_GameplayTick);

// The steps between wraps, on a board of squares. Every fifteen steps the
// flags are taken off again (timed, a small share) instead of wrapping, which
// would empty the board.
void BM_SweepStep(benchmark::State &state) {
  Playfield field;
  fill_board(field);
  for (auto _ : state) {
    if (field.sweeper_column == field.width - 1) {
      for (CellFlags &cell : field.cells) cell &= static_cast<CellFlags>(~Swept);
      field.sweeper_column = 0;
    }
    field.sweep_step();
    benchmark::DoNotOptimize(field.cells);
  }
}
BENCHMARK(BM_SweepStep);

// The wrap itself on a fully swept board: 224 cells removed and scored.
void BM_SweepWrapFullBoard(benchmark::State &state) {
  Playfield field;
  for (auto _ : state) {
    state.PauseTiming();
    fill_board(field);
    for (CellFlags &cell : field.cells) cell |= Swept;
    field.sweeper_column = static_cast<int16_t>(field.width - 1);
    state.ResumeTiming();
    field.sweep_step();
    benchmark::DoNotOptimize(field.cells);
  }
}
BENCHMARK(BM_SweepWrapFullBoard);

void BM_RenderFullBoard(benchmark::State &state) {
  Playfield field;
  fill_board(field);
  for (auto _ : state) {
    field.mark_all_dirty();
    field.render(no_paint);
    benchmark::DoNotOptimize(field.cells);
  }
}
BENCHMARK(BM_RenderFullBoard);

}  // namespace

BENCHMARK_MAIN();
