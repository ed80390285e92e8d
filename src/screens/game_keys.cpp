// The keys of the game and the messages some of them put in the strip.
#include "audio/music_player.h"
#include "game/playfield.h"
#include "platform/clock.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "screens/game_loop.h"
#include "screens/message_strip.h"
#include "screens/quit_dialog.h"

namespace {

enum : int16_t {
  SongClearWidth = 305,
  PauseClearWidth = 281,
  CheatsClearWidth = 193,
  BombClearWidth = 41,
};

const char QuitQuestion[] = "Really quit?";

// Song A plays from the start, so anything but B (also no song at all, as
// with no audio device) switches to B.
void switch_song(GameSession &game) {
  const char *credit;
  if (game.player.current_song() == &song_b) {
    game.player.load_song(song_a);
    credit = SongACredit;
  } else {
    game.player.load_song(song_b);
    credit = SongBCredit;
  }
  show_message(MessageX, credit);
  wait_ms(1000);
  clear_message(SongClearWidth);
  game.last_ticks = read_ticks();
}

// Only the music goes on: the other timers and the screen stand still, and
// every key but 'p' is swallowed.
void pause_game(GameSession &game) {
  show_message(MessageX, PauseMessage);
  wait_retrace();
  for (;;) {
    if (key_ready() && read_key() == 'p') break;
    const uint32_t now = read_ticks();
    game.music_timer.add(now - game.last_ticks);
    game.last_ticks = now;
    while (game.music_timer.fire()) game.player.tick(10);
    idle();
  }
  clear_message(PauseClearWidth);
  game.last_ticks = read_ticks();
}

// The clock baseline is deliberately left alone: the second of the message
// is played out by the timers on the next pass.
void toggle_cheats(GameSession &game) {
  game.cheats_enabled = !game.cheats_enabled;
  show_message_pair(MessageX, CheatsMessage, CheatsWordX,
                    game.cheats_enabled ? CheatsOnWord : CheatsOffWord);
  wait_ms(1000);
  clear_message(CheatsClearWidth);
}

void show_bomb(GameSession &game) {
  show_message(MessageX, BombMessage);
  clear_message(BombClearWidth);
  game.last_ticks = read_ticks();
}

}  // namespace

void handle_game_key(GameSession &game, KeyCode key) {
  // 's' matches none of the tests below, so it needs no else.
  if (key == 's') switch_song(game);

  if (is_left_key(key)) {
    game.field.move_piece(-1);
  } else if (is_right_key(key)) {
    game.field.move_piece(1);
  } else if (is_down_key(key)) {
    game.field.drop_step();
  } else if (is_up_key(key)) {
    game.field.rotate_piece();
  } else if (is_quit_key(key)) {
    if (confirm_quit(QuitQuestion)) game.quit_requested = true;
    // The dialog painted over everything, and its time is not played out.
    game.full_redraw = true;
    game.last_ticks = read_ticks();
  } else if (key == 'p') {
    pause_game(game);
  } else if (key == 'c') {
    toggle_cheats(game);
  } else if (key == 'b' && game.cheats_enabled) {
    show_bomb(game);
  } else if (is_confirm_key(key)) {
    game.field.fast_drop = 1;
  }
}
