#include "screens/program_flow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "gfx/backdrop.h"
#include "gfx/game_screen.h"
#include "gfx/glyphs.h"
#include "gfx/palette.h"
#include "platform/key_code.h"
#include "platform/platform.h"
#include "screen_helpers.h"
#include "screens/high_score.h"
#include "screens/run_state.h"
#include "screens/title_screen.h"
#include "settings/settings.h"
#include "support/test_platform.h"

namespace {

// The program-wide state that run_game does not set itself, as a tuple to
// compare. Its initialisers are constants, so the copy made as the test
// program loads sees them before any test has run.
auto program_state() {
  std::vector<std::tuple<uint8_t, const char *, const uint32_t *, uint32_t, uint8_t>> hud;
  for (const HudCounter &row : hud_table)
    hud.emplace_back(row.y, row.label, row.value, row.cached, row.colour);
  return std::make_tuple(settings.machine_speed, settings.audio_device, settings.opl_option,
                         settings.midi_option, background_index, block_pattern_index,
                         colour_theme_index, title_theme_index, title_drum_step, hud);
}
const auto state_at_load = program_state();

TEST(ProgramState, AResetPutsBackWhatTheProcessStartedWith) {
  settings = {SpeedSlow, AudioMidi, OplLpt2, MidiSb240};
  background_index = 2;
  block_pattern_index = 5;
  colour_theme_index = 7;
  title_theme_index = 9;
  title_drum_step = 3;
  const uint32_t value = 40;
  for (HudCounter *row = hud_table; row->label; ++row) row->value = &value, row->cached = 40;
  reset_program_state();
  EXPECT_TRUE(program_state() == state_at_load);
}

// Setup menu: speed, device None, confirm; title: start.
const std::vector<KeyCode> into_game = {KeyEnter, KeyEnter, KeyEnter, KeySpace};
// Three menu passes of two retraces each; the title reads Space before its
// first retrace, so the game's passes are retraces 7, 8, ...
constexpr int FirstGameRetrace = 7;

class ProgramFlow : public testing::Test {
 protected:
  void SetUp() override {
    settings = {};
    background_index = 0;
  }

  // The playfield sits in static storage; the tests poke its counters.
  static Playfield &field() { return const_cast<Playfield &>(*run_state().field); }

  static uint32_t stored_score() {
    HighScoreRecord record;
    load_high_score(record);
    return record_score(record);
  }

  TempDirectory dir;
  PacedKeysPlatform platform;

  void queue(const std::vector<KeyCode> &keys) {
    for (KeyCode key : keys) platform.add_key(0, key);
  }
};

}  // namespace

TEST_F(ProgramFlow, BackingOutOfTheSetupMenuTouchesNothing) {
  queue({KeyEsc});
  EXPECT_EQ(run_game(), 1);
  EXPECT_EQ(platform.video_mode, 3);
  EXPECT_TRUE(platform.ports.empty());  // the player was never configured
  EXPECT_FALSE(std::filesystem::exists("krambolo.hig"));
  EXPECT_EQ(run_state().field, nullptr);
  ASSERT_NE(run_state().record, nullptr);
  EXPECT_EQ(lit_pixels(0, 0, 320, 200), 0);
}

TEST_F(ProgramFlow, BackingOutOfTheTitleLeavesTextModeBeforeSilencingTheMusic) {
  queue({KeyEnter, KeyDown, KeyEnter, 'y', KeyEsc});  // OPL-2 at 388h
  EXPECT_EQ(run_game(), 1);
  ASSERT_EQ(platform.mode_changes.size(), 2u);
  EXPECT_EQ(platform.mode_changes[1].first, 3);
  EXPECT_GT(platform.ports.size(), platform.mode_changes[1].second);
  EXPECT_EQ(run_state().field, nullptr);
}

TEST_F(ProgramFlow, FirstGamePassDrawsTheLayoutAndAQuitEndsWithZero) {
  queue(into_game);
  bool layout_drawn = false;
  platform.on_retrace = [&] {
    if (platform.retraces == FirstGameRetrace + 1) {
      layout_drawn = text_drawn(172, 38, "Score:", 9) && text_drawn(172, 55, "Blocks:", 9);
      platform.add_key(0, 'q');
      platform.add_key(0, 'y');
    }
  };
  EXPECT_EQ(run_game(), 0);
  EXPECT_TRUE(layout_drawn);
  EXPECT_EQ(platform.video_mode, 3);
  // Score 0 beats nothing: no file.
  EXPECT_FALSE(std::filesystem::exists("krambolo.hig"));
  ASSERT_NE(run_state().field, nullptr);
  EXPECT_EQ(run_state().field->score, 0u);
}

TEST_F(ProgramFlow, TheMenuHasThemeTwoAndTheGameThemeOneAndPatternZero) {
  // As if an earlier screen had moved the pattern on.
  block_pattern_index = 3;
  queue(into_game);
  std::vector<uint8_t> menu_colour_a, game_colour_a;
  uint16_t menu_theme = 0, game_theme = 0, game_pattern = 9;
  bool game_pattern_loaded = false;
  platform.on_retrace = [&] {
    if (platform.retraces == 1) {
      menu_theme = colour_theme_index;
      menu_colour_a.assign(platform.screen().dac[1], platform.screen().dac[1] + 3);
    }
    if (platform.retraces == FirstGameRetrace) {
      game_theme = colour_theme_index;
      game_colour_a.assign(platform.screen().dac[1], platform.screen().dac[1] + 3);
      game_pattern = block_pattern_index;
      GlyphPixels first;
      unpack_glyph(BlockPatterns[0], first);
      game_pattern_loaded =
          std::equal(first.pixels, first.pixels + 100, current_block_pattern.pixels);
      platform.add_key(0, 'q');
      platform.add_key(0, 'y');
    }
  };
  EXPECT_EQ(run_game(), 0);
  EXPECT_EQ(menu_theme, 2);
  EXPECT_EQ(menu_colour_a, (std::vector<uint8_t>{57, 28, 11}));  // theme 2's colour A
  EXPECT_EQ(game_theme, 1);
  EXPECT_EQ(game_colour_a, (std::vector<uint8_t>{57, 11, 11}));  // theme 1's colour A
  EXPECT_EQ(game_pattern, 0);
  EXPECT_TRUE(game_pattern_loaded);
}

TEST_F(ProgramFlow, AQuitSavesABeatenScoreWithoutTheGameOverMessage) {
  queue(into_game);
  platform.on_retrace = [&] {
    if (platform.retraces == FirstGameRetrace + 1) {
      field().score = 640;
      platform.add_key(0, 'q');
      platform.add_key(0, 'y');
    }
  };
  EXPECT_EQ(run_game(), 0);
  EXPECT_EQ(stored_score(), 640u);
  EXPECT_EQ(std::filesystem::file_size("krambolo.hig"), 8u);
}

TEST_F(ProgramFlow, GameOverDropsEarlyKeysAndLeavesTheLastOnePending) {
  HighScoreRecord record;
  make_record(record, 700);
  {
    // A valid record with trailing bytes: rewriting it would cut it to 8.
    std::ofstream out("krambolo.hig", std::ios::binary);
    out.write(reinterpret_cast<const char *>(&record), sizeof record);
    out.write("trailing", 8);
  }
  platform.ticks_step = 1;
  queue(into_game);
  platform.on_retrace = [&] {
    if (platform.retraces == FirstGameRetrace + 1) {
      field().score = 700;  // equal to the stored score: not saved
      field().game_over = 1;
      platform.add_key(platform.ticks + 300, 'a');
      platform.add_key(platform.ticks + 5000, 'z');
    }
  };
  EXPECT_EQ(run_game(), 0);
  ASSERT_EQ(platform.keys.size(), 1u);
  EXPECT_EQ(platform.keys.front(), 'z');
  EXPECT_GT(platform.idles, 1000);  // the wait for 'z' and the second before it
  EXPECT_EQ(std::filesystem::file_size("krambolo.hig"), 16u);
  EXPECT_EQ(stored_score(), 700u);
}

TEST_F(ProgramFlow, BreakBeforeTheGameRestoresTheMachineAndExitsWithOne) {
  queue({KeyEnter, KeyEnter, KeyEnter});
  platform.on_retrace = [&] {
    if (platform.retraces == FirstGameRetrace) break_program();  // in the title screen
  };
  EXPECT_THROW(run_game(), std::runtime_error);
  EXPECT_EQ(platform.exit_code, 1);
  EXPECT_EQ(platform.video_mode, 3);
  EXPECT_FALSE(std::filesystem::exists("krambolo.hig"));
}

TEST_F(ProgramFlow, BreakDuringTheGameIsAConfirmedQuit) {
  queue(into_game);
  platform.on_retrace = [&] {
    if (platform.retraces == FirstGameRetrace + 2) {
      field().score = 90;
      break_program();
    }
  };
  EXPECT_THROW(run_game(), std::runtime_error);
  EXPECT_EQ(platform.exit_code, 0);
  EXPECT_EQ(platform.video_mode, 3);
  EXPECT_EQ(stored_score(), 90u);
}
