// The game itself: one polling loop that feeds clock time to five timers,
// takes at most one key per pass and redraws what changed.
#pragma once

#include <stdint.h>

#include "platform/interval_timer.h"
#include "platform/key_code.h"

struct Playfield;
struct MusicPlayer;

struct GameSession {
  Playfield &field;
  MusicPlayer &player;
  IntervalTimer gameplay_timer;
  IntervalTimer sweep_timer;
  IntervalTimer drop_timer;
  IntervalTimer music_timer;
  IntervalTimer palette_timer;
  uint32_t last_ticks;  // the clock reading of the previous pass
  bool cheats_enabled;
  int16_t drawn_background;  // background_index of the last layout, -1 for none
  bool full_redraw;          // set when a dialog has painted over the game screen
  bool quit_requested;
  uint16_t palette_phase;  // palette_timer firings so far

  // Starts the clock baseline with read_ticks; nothing accumulated.
  GameSession(Playfield &playing, MusicPlayer &music);
};

// Points the HUD rows at the playfield's counters and at the high score.
void bind_hud(const Playfield &field, const uint32_t &high_score);

// Passes until the playfield reports game over or a quit was confirmed.
void run_game_loop(GameSession &game);
// One pass; false when the game ended in it, in which case nothing was drawn.
bool game_pass(GameSession &game);
// The in-game keys, tested in their fixed order.
void handle_game_key(GameSession &game, KeyCode key);
