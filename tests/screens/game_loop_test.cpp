/*
 * Runs the game loop one pass at a time on a simulated platform, whose clock, key queue and
 * retrace hook the tests control. A pass handles a key, advances the field by the time elapsed on
 * the clock, then waits for the retrace and draws; it returns false without drawing once the game
 * is over or quitting is confirmed. What happens inside a message or dialog is observed from the
 * retrace hook, because the call does not return until it is finished. Several tests check whether
 * time spent there is later caught up or dropped.
 */
#include "screens/game_loop.h"

#include <gtest/gtest.h>

#include <cstring>

#include "audio/music_player.h"
#include "game/playfield.h"
#include "gfx/backdrop.h"
#include "gfx/game_screen.h"
#include "gfx/glyphs.h"
#include "gfx/palette.h"
#include "platform/key_code.h"
#include "screen_helpers.h"
#include "settings/settings.h"
#include "support/test_platform.h"

namespace {

class GameLoop : public testing::Test {
 protected:
  // The settings, look indices, palette and HUD table are shared by the whole program, so they are
  // set again here to keep one test from leaking into the next.
  void SetUp() override {
    settings = {};
    background_index = 0;
    block_pattern_index = 0;
    load_block_pattern();
    unpack_digits();
    setup_palette(1);
    bind_hud(field, high_score);
  }

  Playfield field;
  MusicPlayer player;
  uint32_t high_score = 1234;
};

}  // namespace

TEST_F(GameLoop, FirstPassDrawsLayoutHudAndEveryCell) {
  GameSession game(field, player);
  EXPECT_TRUE(game_pass(game));
  dump_screen("game_first_pass");
  EXPECT_EQ(test_platform().retraces, 1);
  EXPECT_EQ(game.drawn_background, 0);
  EXPECT_TRUE(text_drawn(172, 38, "Score:", 9));
  EXPECT_TRUE(text_drawn(172, 164, "High Score:", 9));
  EXPECT_GT(lit_pixels(272, 163, 40, 10), 0);  // "1234" ends at x 311
  // The playfield is 16 by 14 cells of 10 by 10 pixels, so a lit count equal to the full area
  // means that no cell was left out.
  EXPECT_EQ(lit_pixels(5, 35, 160, 140), 160 * 140);
  // Drawing a cell has to clear its Dirty bit, or it would be painted again on each pass.
  for (int i = 0; i < PlayfieldColumns * PlayfieldRows; ++i) EXPECT_EQ(field.cells[i] & Dirty, 0);
}

TEST_F(GameLoop, SlowShowsTheRealScoreAndDoesNotCycleThePalette) {
  struct SpeedCase {
    uint8_t speed;
    uint32_t score_shown;
    bool cycled;
  };
  const SpeedCase cases[] = {{SpeedFast, 0, true}, {SpeedMedium, 0, true}, {SpeedSlow, 640, false}};
  for (const SpeedCase &c : cases) {
    settings.machine_speed = c.speed;
    Playfield fresh;
    fresh.score = 640;  // not yet eased: shown_score is still 0
    // Binds the HUD to this round's field; the fixture's own field would otherwise still supply
    // the score.
    bind_hud(fresh, high_score);
    GameSession game(fresh, player);
    TestPlatform &p = test_platform();
    // DAC components go up to 63, so 127 serves as a marker that survives only if the pass does
    // not write this entry.
    p.screen().dac[16][0] = 0x7F;  // no 6-bit component has this value
    EXPECT_TRUE(game_pass(game));
    // cached holds the value the HUD drew last, which spares the test from reading digits off the
    // screen.
    EXPECT_EQ(hud_table[0].cached, c.score_shown) << int(c.speed);
    EXPECT_EQ(p.screen().dac[16][0] != 0x7F, c.cycled) << int(c.speed);
  }
}

TEST_F(GameLoop, ThePassThatEndsTheGameDrawsNothing) {
  GameSession game(field, player);
  // Set before the pass, so the pass has to notice it ahead of the retrace wait and the drawing.
  field.game_over = 1;
  EXPECT_FALSE(game_pass(game));
  EXPECT_EQ(test_platform().retraces, 0);
  EXPECT_EQ(lit_pixels(0, 0, 320, 200), 0);
}

TEST_F(GameLoop, KeysActOnThePiece) {
  struct KeyCase {
    KeyCode key;
    int16_t column, row, top_left;
    uint16_t fast_drop;
  };
  // The first piece: colours 1 1 over 2 2 at row -1, column 7.
  const KeyCase cases[] = {
      {KeyLeft, 6, -1, 1, 0},  {'h', 6, -1, 1, 0},      {KeyRight, 8, -1, 1, 0}, {'l', 8, -1, 1, 0},
      {KeyDown, 7, 0, 1, 0},   {'j', 7, 0, 1, 0},       {KeyUp, 7, -1, 2, 0},    {'k', 7, -1, 2, 0},
      {KeySpace, 7, -1, 1, 1}, {KeyEnter, 7, -1, 1, 1}, {'H', 7, -1, 1, 0},      {'J', 7, -1, 1, 0},
      {'b', 7, -1, 1, 0},      {KeyF1, 7, -1, 1, 0},
  };
  // Each key gets a new field and goes straight to the handler without a pass, so no clock time
  // can move the piece as well. Up turns the piece, bringing a 2 from the lower row to the top
  // left, and down drops it from row -1 to 0. The capitals, F1 and 'b' with cheats off leave the
  // start position as it is.
  for (const KeyCase &c : cases) {
    Playfield fresh;
    GameSession game(fresh, player);
    handle_game_key(game, c.key);
    EXPECT_EQ(fresh.current->column, c.column) << c.key;
    EXPECT_EQ(fresh.current->row, c.row) << c.key;
    EXPECT_EQ(fresh.current->top_left, c.top_left) << c.key;
    EXPECT_EQ(fresh.fast_drop, c.fast_drop) << c.key;
  }
}

TEST_F(GameLoop, CheatsMessageTimeIsCaughtUpOnTheNextPass) {
  TestPlatform &p = test_platform();
  // The message stays up for a time measured on the clock, so a clock that stood still would keep
  // the pass from ending.
  p.ticks_step = 1;  // every clock reading is a millisecond later
  bool message_shown = false;
  p.on_retrace = [&] {
    // Looks at the first retrace only, which falls within the message; later frames must not
    // overwrite the result.
    if (p.retraces == 1)
      message_shown =
          text_drawn(8, 184, "Cheats are now", 9) && text_drawn(128, 184, "enabled.", 9);
  };
  GameSession game(field, player);
  p.keys = {'c'};
  EXPECT_TRUE(game_pass(game));
  EXPECT_TRUE(message_shown);
  EXPECT_TRUE(game.cheats_enabled);
  // The time taken by the message has not reached the field yet; it is counted from the next pass
  // on.
  EXPECT_EQ(field.sweeper_column, 0);
  EXPECT_TRUE(game_pass(game));
  // A second of catch-up in one pass: five sweeper steps and one drop.
  EXPECT_EQ(field.sweeper_column, 5);
  EXPECT_EQ(field.current->row, 0);
  // Twenty steps in about a second, so the palette moves on roughly every 50 ms while the sweeper
  // needs 200.
  EXPECT_EQ(game.palette_phase, 20);
}

// One wrap of 46 swept cells passes 23, 30 and 46 and removes more than ten:
// the pattern, two themes and the backdrop move on in the pass of the step,
// and that pass draws the game in the new look.
TEST_F(GameLoop, TheSweepersMilestonesMoveTheLookOnBeforeTheRedraw) {
  TestPlatform &p = test_platform();
  colour_theme_index = 1;
  setup_palette(1);
  for (int i = 0; i < 46; ++i) field.cells[223 - i] = Swept | InSquare | 1;
  field.sweeper_column = 15;
  GameSession game(field, player);
  // Set after the session is created, so the pass sees 201 ms elapsed: enough for the one sweeper
  // step that wraps and removes the 46 cells.
  p.ticks = 201;  // one step of the sweeper
  EXPECT_TRUE(game_pass(game));
  EXPECT_EQ(field.blocks_cleared, 46u);
  EXPECT_EQ(block_pattern_index, 1);
  // Passing 23 and 46 moves the theme two steps, from 1 to 3.
  EXPECT_EQ(colour_theme_index, 3);
  EXPECT_EQ(background_index, 1);
  // Shows that the backdrop was also drawn anew in this pass, not merely that its index moved.
  EXPECT_EQ(game.drawn_background, 1);
  GlyphPixels pattern;
  unpack_glyph(BlockPatterns[1], pattern);
  EXPECT_EQ(std::memcmp(current_block_pattern.pixels, pattern.pixels, sizeof pattern.pixels), 0);
  // The block colours and the gradient are theme 3's, which theme 1's are not.
  uint8_t shown[7][3];
  // The palette and the gradient are copied first, because the calls below overwrite both with the
  // reference themes.
  std::memcpy(shown, p.screen().dac, sizeof shown);
  DacColour gradient[64];
  std::memcpy(gradient, Gradient, sizeof gradient);
  set_colour_set(1, ThemeTable[1], 100);
  build_gradient(1);
  // The comparison with theme 1 is a control: if the two themes looked alike, the match with theme
  // 3 below would prove nothing.
  EXPECT_NE(std::memcmp(shown, p.screen().dac, sizeof shown), 0);
  EXPECT_NE(std::memcmp(gradient, Gradient, sizeof gradient), 0);
  set_colour_set(1, ThemeTable[3], 100);
  build_gradient(3);
  EXPECT_EQ(std::memcmp(shown, p.screen().dac, sizeof shown), 0);
  EXPECT_EQ(std::memcmp(gradient, Gradient, sizeof gradient), 0);
}

TEST_F(GameLoop, BombNeedsCheatsAndLeavesTheBoardAlone) {
  GameSession game(field, player);
  EXPECT_TRUE(game_pass(game));
  const Playfield before = field;
  test_platform().ticks = 5000;
  handle_game_key(game, 'b');
  // The bomb sets last_ticks to the present clock, so this field tells whether it ran. The clock
  // was moved to 5000 after the pass to make the value distinct.
  EXPECT_NE(game.last_ticks, 5000u);  // cheats off: nothing happened
  game.cheats_enabled = true;
  handle_game_key(game, 'b');
  EXPECT_EQ(game.last_ticks, 5000u);
  // The cells include their flag bits, so this also rules out cells newly marked Dirty.
  EXPECT_EQ(std::memcmp(before.cells, field.cells, sizeof field.cells), 0);
  EXPECT_EQ(field.current->row, before.current->row);
}

TEST_F(GameLoop, DeclinedQuitRedrawsEverythingAndDropsTheDialogTime) {
  TestPlatform &p = test_platform();
  GameSession game(field, player);
  EXPECT_TRUE(game_pass(game));
  // With the screen blanked, the label can reappear only if the whole layout is drawn again after
  // the dialog.
  std::memset(p.screen().pixels, 0, sizeof p.screen().pixels);
  p.keys = {'q'};
  p.on_retrace = [&] {
    // Retrace 1 belonged to the first pass, so 2 is the dialog's. The answer is queued only now,
    // which makes the dialog stay open for at least one pass.
    if (p.retraces == 2) {  // the dialog's first pass: ten seconds go by
      p.ticks += 10000;
      p.keys = {'n'};
    }
  };
  EXPECT_TRUE(game_pass(game));
  EXPECT_FALSE(game.quit_requested);
  EXPECT_FALSE(game.full_redraw);
  EXPECT_TRUE(text_drawn(172, 38, "Score:", 9));
  EXPECT_TRUE(game_pass(game));
  // Counted in full, the ten seconds would be 50 sweeper steps of 200 ms and leave it on column 2.
  EXPECT_EQ(field.sweeper_column, 0);
  EXPECT_EQ(field.current->row, -1);
}

TEST_F(GameLoop, ConfirmedQuitEndsThePassUndrawn) {
  GameSession game(field, player);
  // Both keys are waiting from the start, so the dialog takes its answer before it ever waits for
  // a retrace.
  test_platform().keys = {'q', 'y'};
  EXPECT_FALSE(game_pass(game));
  EXPECT_TRUE(game.quit_requested);
  EXPECT_EQ(test_platform().retraces, 0);
}

// With a device, song_a is loaded, so the first press goes to 'Caldrosa' and the second back to
// song_a, credited as 'Verrimont'. Without one no song ever becomes current, so each press starts
// from the same state and shows 'Caldrosa' again.
TEST_F(GameLoop, SongKeyAlternatesAndShowsTheCredit) {
  struct SongCase {
    uint8_t device;
    const char *first;
    const char *second;
  };
  const SongCase cases[] = {
      {AudioNone, "'Caldrosa' by Oskhal", "'Caldrosa' by Oskhal"},
      {AudioOpl2, "'Caldrosa' by Oskhal", "'Verrimont' by Brannoc"},
  };
  for (const SongCase &c : cases) {
    settings.audio_device = c.device;
    MusicPlayer music;
    music.configure(settings);
    music.load_song(song_a);
    TestPlatform &p = test_platform();
    p.ticks_step = 1;
    std::string shown;
    p.on_retrace = [&] {
      for (const char *credit : {c.first, c.second})
        if (text_drawn(8, 184, credit, 9)) shown = credit;
    };
    GameSession game(field, music);
    handle_game_key(game, 's');
    EXPECT_EQ(shown, c.first);
    handle_game_key(game, 's');
    EXPECT_EQ(shown, c.second);
    EXPECT_EQ(music.current_song(), c.device == AudioNone ? nullptr : &song_a);
    EXPECT_EQ(lit_pixels(7, 184, 305, 8), 305 * 8);  // strip cleared to the backdrop
  }
}

TEST_F(GameLoop, PauseRunsOnlyTheMusicAndSwallowsOtherKeys) {
  PacedKeysPlatform paced;
  settings.audio_device = AudioOpl2;
  MusicPlayer music;
  music.configure(settings);
  music.load_song(song_a);
  paced.ticks_step = 1;
  // The first 'p' starts the pause and the one at 3000 ends it. 'x' and 'c' arrive in between and
  // have to be consumed without effect, which the cheats flag and the empty queue confirm.
  paced.add_key(0, 'p');
  paced.add_key(500, 'x');
  paced.add_key(600, 'c');
  paced.add_key(3000, 'p');
  GameSession game(field, music);
  EXPECT_TRUE(game_pass(game));
  // The music has to keep running through nearly all of the three seconds, while the checks after
  // the next pass show that sweeper, piece and palette stood still.
  EXPECT_GE(music.clock, 2900u);
  EXPECT_GT(paced.idles, 1000);  // once a pass: the pause only waits
  EXPECT_FALSE(game.cheats_enabled);
  EXPECT_TRUE(paced.keys.empty());
  EXPECT_TRUE(game_pass(game));
  // Three seconds of catch-up would have moved the sweeper 15 columns, so the paused time has been
  // dropped rather than postponed.
  EXPECT_EQ(field.sweeper_column, 0);
  EXPECT_EQ(field.current->row, -1);
  EXPECT_EQ(game.palette_phase, 0);
}
