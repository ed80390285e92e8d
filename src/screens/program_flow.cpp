#include "screens/program_flow.h"

#include <new>
#include <type_traits>

#include "audio/music_player.h"
#include "game/playfield.h"
#include "gfx/backdrop.h"
#include "gfx/framebuffer.h"
#include "gfx/game_screen.h"
#include "gfx/glyphs.h"
#include "gfx/palette.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "screens/game_loop.h"
#include "screens/high_score.h"
#include "screens/message_strip.h"
#include "screens/run_state.h"
#include "screens/setup_menu.h"
#include "screens/title_screen.h"
#include "settings/settings.h"

namespace {

enum : uint8_t { VideoModeGraphics = 0x13, VideoModeText = 0x03 };

// The record and the playfield sit in static storage instead of run_game's
// frame: a target reads them for its reports after the run has ended, and
// break_program needs them from inside any platform call.
HighScoreRecord record;
uint32_t high_score;  // the HUD's value: the record as loaded, for the whole game

// Playfield has a constructor, so it cannot be a plain static without a
// static initialiser; the union leaves it unconstructed until the game starts.
union PlayfieldStorage {
  constexpr PlayfieldStorage() : none(0) {}
  char none;
  Playfield field;
};
PlayfieldStorage playfield_storage;

// What break_program must undo, and the view a target gets.
struct FlowState {
  RunState view;
  MusicPlayer *player;  // from construction until its shutdown
  bool video_mode_set;  // mode 13h may be on
  bool clock_running;
  bool breaking;
};
FlowState flow = {{nullptr, nullptr, 0}, nullptr, false, false, false};

// A fresh playfield in the static storage: the union member's lifetime
// begins here, constructed in place (its current piece refers into its own
// queue). Playfield has nothing to destroy, so a second game (in-process
// tests) may construct over the first.
static_assert(std::is_trivially_destructible_v<Playfield>);
Playfield &start_playfield() { return *new (&playfield_storage.field) Playfield; }

// An equal score is not saved; a failed write is not reported.
void save_if_beaten(const Playfield &field) {
  if (field.score > record_score(record)) save_high_score(record, field.score);
}

void shut_down_player() {
  MusicPlayer *player = flow.player;
  flow.player = nullptr;
  if (player != nullptr) player->shutdown();
}

// leave_graphics for an ending that may come at any point: a clock that was
// never started must not be stopped, since stopping restores a saved vector.
void restore_machine() {
  if (!flow.video_mode_set && !flow.clock_running) return;
  clear_screen();
  if (flow.video_mode_set) set_video_mode(VideoModeText);
  if (flow.clock_running) stop_tick_clock();
  flow.video_mode_set = flow.clock_running = false;
}

// The game-over message stays until a key comes; keys typed during its first
// second are thrown away, and the key that ends it is left waiting.
void show_game_over() {
  show_message(MessageX, GameOverMessage);
  wait_ms(1000);
  while (key_ready()) read_key();
  while (!key_ready()) idle();
}

}  // namespace

const RunState &run_state() { return flow.view; }

void leave_graphics() {
  clear_screen();
  set_video_mode(VideoModeText);
  stop_tick_clock();
  flow.video_mode_set = flow.clock_running = false;
}

// The values of the static initialisers (a test holds the two together).
void reset_program_state() {
  settings = {SpeedFast, AudioNone, OplAdlib388, MidiMpu330};
  background_index = 0;
  block_pattern_index = 0;
  colour_theme_index = 1;
  title_theme_index = 1;
  title_drum_step = 0;
  for (HudCounter *row = hud_table; row->label; ++row) {
    row->value = nullptr;
    row->cached = HudNotDrawn;
  }
}

int16_t run_game() {
  reset_program_state();
  flow = {{nullptr, nullptr, 0}, nullptr, false, false, false};

  load_high_score(record);
  high_score = record_score(record);
  flow.view.record = &record;
  flow.view.high_score = high_score;
  load_block_pattern();
  unpack_digits();

  flow.video_mode_set = true;
  clear_screen();
  set_video_mode(VideoModeGraphics);
  start_tick_clock();
  flow.clock_running = true;

  colour_theme_index = 2;
  setup_palette(2);
  if (!run_setup_menu()) {
    leave_graphics();
    return 1;
  }

  colour_theme_index = 1;
  setup_palette(1);
  MusicPlayer player;
  flow.player = &player;
  player.configure(settings);

  if (!run_title_screen(player)) {
    leave_graphics();
    shut_down_player();
    return 1;
  }

  player.load_song(song_a);
  Playfield &field = start_playfield();
  flow.view.field = &field;
  bind_hud(field, high_score);
  // The title screen moved the pattern on; every game starts with the first.
  block_pattern_index = 0;
  load_block_pattern();

  GameSession game(field, player);
  run_game_loop(game);

  save_if_beaten(field);
  if (!game.quit_requested) show_game_over();
  leave_graphics();
  shut_down_player();
  return 0;
}

void break_program() {
  // During a game an ending from outside counts as a confirmed quit.
  const bool in_game = flow.view.field != nullptr;
  const int16_t code = in_game ? 0 : 1;
  if (!flow.breaking) {
    flow.breaking = true;
    if (in_game) save_if_beaten(playfield_storage.field);
    restore_machine();
    shut_down_player();
  }
  exit_program(code);
}
