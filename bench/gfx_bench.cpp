// Drawing costs of the game screen. The budget for the costliest full redraw
// (layout in Rings and all 224 cells) is 2 % of a 70 Hz frame, 285 us.
#include <benchmark/benchmark.h>

#include "game/playfield.h"
#include "gfx/backdrop.h"
#include "gfx/framebuffer.h"
#include "gfx/game_screen.h"
#include "gfx/glyphs.h"
#include "gfx/palette.h"
#include "settings/settings.h"
#include "targets/idle/idle_platform.h"

namespace {

IdlePlatform platform;
uint32_t score = 123456, blocks = 789, high_score = 999999;

void prepare(uint16_t kind, uint8_t speed) {
  install_host_platform(&platform);
  settings.machine_speed = speed;
  background_index = kind;
  unpack_digits();
  load_block_pattern();
  hud_table[0].value = &score;
  hud_table[1].value = &blocks;
  hud_table[2].value = &high_score;
}

void BM_FillRectWholeScreen(benchmark::State &state) {
  prepare(Xor, SpeedFast);
  for (auto _ : state) {
    fill_rect(0, 0, 320, 200, 7);
    benchmark::DoNotOptimize(platform.screen().pixels);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FillRectWholeScreen)->Unit(benchmark::kMicrosecond);

// Arg: the BackdropKind.
void BM_FillBackdropWholeScreen(benchmark::State &state) {
  prepare(Xor, SpeedFast);
  uint16_t kind = uint16_t(state.range(0));
  for (auto _ : state) {
    fill_backdrop(0, 0, 320, 200, kind, 0);
    benchmark::DoNotOptimize(platform.screen().pixels);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FillBackdropWholeScreen)
    ->ArgName("kind")
    ->DenseRange(Xor, Flat)
    ->Unit(benchmark::kMicrosecond);

void BM_GameLayoutRingsFast(benchmark::State &state) {
  prepare(Rings, SpeedFast);
  for (auto _ : state) {
    draw_game_layout(hud_table);
    benchmark::DoNotOptimize(platform.screen().pixels);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_GameLayoutRingsFast)->Unit(benchmark::kMicrosecond);

// Layout, the three HUD values and all 224 cells. Arg 0: every cell empty
// (each one a Rings backdrop, the costliest cell); arg 1: every kind.
void BM_FullRedrawRingsFast(benchmark::State &state) {
  prepare(Rings, SpeedFast);
  bool mixed = state.range(0) != 0;
  for (auto _ : state) {
    draw_game_layout(hud_table);
    for (HudCounter *row = hud_table; row->label; ++row) {
      row->cached = *row->value;
      draw_hud_value(*row);
    }
    for (int16_t r = 0; r < 14; ++r) {
      for (int16_t c = 0; c < 16; ++c) {
        draw_cell(c, r, c == 3, mixed ? uint8_t((r + c) % 7) : uint8_t(0));
      }
    }
    benchmark::DoNotOptimize(platform.screen().pixels);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FullRedrawRingsFast)->ArgName("mixed")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The game loop's full redraw through the playfield's own traversal.
void BM_FullRedrawPlayfieldRender(benchmark::State &state) {
  prepare(Rings, SpeedFast);
  static Playfield playfield;
  for (auto _ : state) {
    draw_game_layout(hud_table);
    playfield.mark_all_dirty();
    playfield.render(draw_cell);
    benchmark::DoNotOptimize(platform.screen().pixels);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FullRedrawPlayfieldRender)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
