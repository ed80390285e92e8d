// The playfield's per-pass work on the worst board: every cell coloured and
// in a square, so gravity, square detection and the sweeper touch all 224.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "game/playfield.h"
#include "platform/host/host_platform.h"

namespace {

// The wrap passes theme milestones, which write the DAC through the machine
// interface; this machine does nothing.
class IdlePlatform : public HostPlatform {
 public:
  void set_video_mode(uint8_t) override {}
  void wait_retrace() override {}
  void start_tick_clock() override {}
  void stop_tick_clock() override {}
  uint32_t read_ticks() override { return 0; }
  uint16_t key_ready() override { return 0; }
  KeyCode read_key() override { return 0; }
  void port_out(uint16_t, uint8_t) override {}
  uint8_t port_in(uint16_t) override { return 0xFF; }
  uint16_t bios_lpt_base(int16_t) override { return 0; }
  [[noreturn]] void exit_program(int16_t code) override { std::exit(code); }
};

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
  static IdlePlatform platform;
  install_host_platform(&platform);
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
