#include "screens/game_loop.h"

#include "audio/music_player.h"
#include "game/playfield.h"
#include "gfx/backdrop.h"
#include "gfx/game_screen.h"
#include "gfx/glyphs.h"
#include "gfx/palette.h"
#include "platform/platform.h"
#include "settings/settings.h"

GameSession::GameSession(Playfield &playing, MusicPlayer &music)
    : field(playing),
      player(music),
      gameplay_timer(40),
      sweep_timer(200),
      drop_timer(1000),
      music_timer(10),
      palette_timer(50),
      last_ticks(read_ticks()),
      cheats_enabled(false),
      drawn_background(-1),
      full_redraw(false),
      quit_requested(false),
      palette_phase(0) {}

void bind_hud(const Playfield &field, const uint32_t &high_score) {
  // A slow machine shows the real score: the eased one would cost a redraw
  // of the number on every step of its climb.
  hud_table[0].value = settings.machine_speed == SpeedSlow ? &field.score : &field.shown_score;
  hud_table[1].value = &field.blocks_cleared;
  hud_table[2].value = &high_score;
}

namespace {

// The look moves on right after the sweeper's step, before any other work
// of the pass. The kinds come one after the other rather than in the order
// the cells passed them: the pattern, the theme and the backdrop are apart,
// and only the theme writes the DAC.
void follow_milestones(const SweepMilestones &passed) {
  for (uint8_t i = 0; i < passed.block_patterns; ++i) next_block_pattern();
  for (uint8_t i = 0; i < passed.themes; ++i) next_theme();
  if (passed.new_background) next_background();
}

// Each timer is drained completely before the next one runs, so after a long
// pass one kind of work catches up several times in a row.
void run_timers(GameSession &game) {
  const uint32_t now = read_ticks();
  const uint32_t elapsed = now - game.last_ticks;  // right across the counter's wrap
  game.last_ticks = now;
  game.gameplay_timer.add(elapsed);
  game.sweep_timer.add(elapsed);
  game.drop_timer.add(elapsed);
  game.music_timer.add(elapsed);
  game.palette_timer.add(elapsed);

  while (game.gameplay_timer.fire()) game.field.gameplay_tick();
  while (game.sweep_timer.fire()) follow_milestones(game.field.sweep_step());
  while (game.drop_timer.fire()) game.field.drop_step();
  while (game.music_timer.fire()) game.player.tick(10);
  while (game.palette_timer.fire()) ++game.palette_phase;
}

void redraw(GameSession &game) {
  if (game.drawn_background != static_cast<int16_t>(background_index) || game.full_redraw) {
    draw_game_layout(hud_table);
    game.field.mark_all_dirty();
    game.drawn_background = static_cast<int16_t>(background_index);
    game.full_redraw = false;
  }
  for (HudCounter *row = hud_table; row->label != nullptr; ++row) {
    const uint32_t shown = hud_field_value(*row->value);
    if (shown != row->cached) {
      row->cached = shown;
      draw_hud_value(*row);
    }
  }
  if (settings.machine_speed != SpeedSlow) cycle_palette(game.palette_phase);
  game.field.render(draw_cell);
}

}  // namespace

bool game_pass(GameSession &game) {
  run_timers(game);
  if (key_ready()) handle_game_key(game, read_key());
  if (game.field.game_over || game.quit_requested) return false;
  wait_retrace();
  redraw(game);
  return true;
}

void run_game_loop(GameSession &game) {
  while (game_pass(game)) {
  }
}
