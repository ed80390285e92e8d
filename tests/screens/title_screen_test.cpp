/*
 * Runs the title screen and its block field on the test platform and checks the exit keys, the
 * picture, scrolling, palette movement and drum timing. The loop ends on a deciding key and takes
 * its time from the platform clock, so tests move the clock and queue keys from on_retrace,
 * through the fixture's run or a hook of their own. The field is judged by its pixels and by
 * framebuffer snapshots, the drums by recorded port writes and title_drum_step, a global that
 * outlives the screen.
 */
#include "screens/title_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "audio/music_player.h"
#include "gfx/glyphs.h"
#include "gfx/palette.h"
#include "platform/key_code.h"
#include "screen_helpers.h"
#include "settings/settings.h"
#include "support/test_platform.h"

namespace {

class TitleScreen : public testing::Test {
 protected:
  void SetUp() override {
    settings = {};
    // The step carries over from one title screen to the next, so the drum timing needs a known
    // start.
    title_drum_step = 0;
    block_pattern_index = 0;
    load_block_pattern();
    unpack_digits();
    setup_palette(1);
  }

  // Runs the screen with the clock moving ms_per_frame at every retrace;
  // at_frame sees each retrace's number and may queue keys.
  bool run(MusicPlayer &player, uint32_t ms_per_frame,
           std::function<void(int frame)> at_frame = nullptr) {
    TestPlatform &platform = test_platform();
    // The hook stays in the platform after run returns, so it holds its own copy of at_frame.
    platform.on_retrace = [&platform, ms_per_frame, at_frame] {
      platform.ticks += ms_per_frame;
      if (at_frame) at_frame(platform.retraces);
    };
    return run_title_screen(player);
  }

  // Copies the pixels, so that later passes cannot change a snapshot.
  std::vector<uint8_t> screen() const {
    const TestPlatform &p = test_platform();
    return {p.screen().pixels, p.screen().pixels + sizeof p.screen().pixels};
  }
};

struct KeyCase {
  std::vector<KeyCode> keys;
  bool result;
  int retraces;  // passes drawn before the deciding key was read
};

class TitleKeys : public testing::TestWithParam<KeyCase> {};

}  // namespace

TEST_P(TitleKeys, ConfirmStartsQuitLeavesOthersAreDropped) {
  settings = {};
  MusicPlayer player;
  player.configure(settings);
  const KeyCase &c = GetParam();
  test_platform().keys.assign(c.keys.begin(), c.keys.end());
  EXPECT_EQ(run_title_screen(player), c.result);
  EXPECT_EQ(test_platform().retraces, c.retraces);
}

INSTANTIATE_TEST_SUITE_P(Keys, TitleKeys,
                         testing::Values(KeyCase{{KeySpace}, true, 0}, KeyCase{{KeyEnter}, true, 0},
                                         KeyCase{{KeyEsc}, false, 0}, KeyCase{{'q'}, false, 0},
                                         KeyCase{{'Q', KeySpace}, true, 1},
                                         KeyCase{{'Q', 'x', KeyUp, 'q'}, false, 3}));

TEST_F(TitleScreen, DrawsItsTextsAndNamesTheDevice) {
  for (uint8_t device : {AudioNone, AudioOpl2, AudioMidi}) {
    settings.audio_device = device;
    MusicPlayer player;
    // Esc is waiting from the start, so the texts have to be drawn before the first key is read.
    test_platform().keys = {KeyEsc};
    EXPECT_FALSE(run(player, 10));
    EXPECT_TRUE(text_drawn(116, 90, "VGA", 153));
    EXPECT_TRUE(text_drawn(148, 90, "/", 10));
    // With no device chosen the screen names OPL-2 as well.
    EXPECT_TRUE(text_drawn(164, 90, device == AudioMidi ? "MIDI" : "OPL-2", 152));
    EXPECT_TRUE(text_drawn(93, 78, "Plinkwise", 11));
    EXPECT_TRUE(text_drawn(110, 105, "SPACE = start", 11));
    EXPECT_TRUE(text_drawn(132, 115, "Q = quit", 11));
    EXPECT_TRUE(text_drawn(286, 10, "r29", 174));
    EXPECT_EQ(test_platform().pixel(0, 0), 63);  // border
  }
}

TEST_F(TitleScreen, FieldIsMirroredAndStaysInsideItsStrips) {
  MusicPlayer player;
  run(player, 10, [](int frame) {
    if (frame == 1) test_platform().keys = {KeyEsc};
  });
  dump_screen("title_fast");
  const TestPlatform &p = test_platform();
  // Left of the texts, which stand from x 64 in the name's rows and from 93 below.
  for (int y = 36; y <= 170; ++y) {
    const int limit = y < 46 ? 64 : y < 124 ? 93 : 160;
    for (int x = 5; x < limit; ++x) ASSERT_EQ(p.pixel(x, y), p.pixel(319 - x, y)) << x << "," << y;
  }
  // Bottom row: x 30..149; top row: x 7..42.
  EXPECT_EQ(lit_pixels(5, 170, 25, 1), 0);
  EXPECT_GT(lit_pixels(30, 170, 120, 1), 0);
  // Columns 150..169 are the gap between the left strip and its mirror image, which starts at 319
  // - 149 = 170.
  EXPECT_EQ(lit_pixels(150, 170, 20, 1), 0);
  EXPECT_GT(lit_pixels(7, 36, 36, 1), 0);
  EXPECT_EQ(lit_pixels(43, 36, 20, 1), 0);
}

TEST_F(TitleScreen, MediumLeavesOddRowsBlack) {
  settings.machine_speed = SpeedMedium;
  MusicPlayer player;
  run(player, 10, [](int frame) {
    if (frame == 3) test_platform().keys = {KeyEsc};
  });
  dump_screen("title_medium");
  for (int y = 36; y <= 170; ++y) {
    const int lit = lit_pixels(5, y, 60, 1) + lit_pixels(255, y, 60, 1);
    if (y % 2 == 1)
      EXPECT_EQ(lit, 0) << "row " << y;
    else
      EXPECT_GT(lit + lit_pixels(30, y, 120, 1), 0) << "row " << y;
  }
}

TEST_F(TitleScreen, FastRedrawsTheFieldAsItScrolls) {
  MusicPlayer player;
  std::vector<uint8_t> first;
  std::vector<uint8_t> later;
  run(player, 20, [&](int frame) {
    // Pixels are palette indexes, so palette cycling alone could not make the two snapshots
    // differ.
    if (frame == 1) first = screen();
    if (frame == 10) {
      later = screen();
      test_platform().keys = {KeyEsc};
    }
  });
  EXPECT_NE(first, later);
}

TEST_F(TitleScreen, SlowDrawsOneFrameWhileThePaletteMoves) {
  settings.machine_speed = SpeedSlow;
  MusicPlayer player;
  std::vector<uint8_t> first;
  std::vector<uint8_t> later;
  uint8_t gradient_first[3] = {};
  uint8_t gradient_later[3] = {};
  run(player, 20, [&](int frame) {
    TestPlatform &p = test_platform();
    if (frame == 1) {
      first = screen();
      std::memcpy(gradient_first, p.screen().dac[16], 3);
    }
    if (frame == 20) {
      later = screen();
      std::memcpy(gradient_later, p.screen().dac[16], 3);
      p.keys = {KeyEsc};
    }
  });
  // Shows that the field was drawn at all; two black fields would compare equal as well.
  EXPECT_GT(lit_pixels(30, 170, 120, 1), 0);
  EXPECT_EQ(first, later);
  EXPECT_NE(std::memcmp(gradient_first, gradient_later, 3), 0);
}

TEST_F(TitleScreen, FirstDrumHitIsTheBassDrumOfStepTwoAfter280Ms) {
  settings.audio_device = AudioOpl2;
  MusicPlayer player;
  player.configure(settings);
  TestPlatform &platform = test_platform();
  // Drops the writes made by configure, so that they cannot be taken for a drum hit.
  platform.ports.clear();
  // One millisecond per clock reading: the pass that reads 281 strikes.
  platform.ticks_step = 1;
  int struck_at = -1;
  uint8_t struck = 0;
  platform.on_retrace = [&] {
    // The OPL2 takes a register number at 388h and its value at 389h. The low five bits of
    // register BDh trigger the drums, and bit 4 is the bass drum.
    const std::vector<PortAccess> writes = platform.writes();
    // Testing i + 1 keeps the pair inside the list, even an empty one. The first match ends the
    // search for good, so struck_at keeps the retrace of the first hit.
    for (size_t i = 0; i + 1 < writes.size() && struck_at < 0; ++i)
      if (writes[i].port == 0x388 && writes[i].value == 0xBD && writes[i + 1].port == 0x389 &&
          (writes[i + 1].value & 0x1F) != 0) {
        struck_at = platform.retraces;
        struck = writes[i + 1].value & 0x1F;
      }
    if (platform.retraces == 300) platform.keys = {KeyEsc};
  };
  EXPECT_FALSE(run_title_screen(player));
  // Entry reads 0, pass n reads n: the timer passes 280 in pass 281.
  EXPECT_EQ(struck_at, 281);
  EXPECT_EQ(struck, 0x10);
  EXPECT_EQ(title_drum_step, 2);
}

TEST_F(TitleScreen, DrumStepCarriesOverAndFollowsThePattern) {
  MusicPlayer player;
  // Starting at 6 takes the step across the end of the eight-step pattern. The player is not
  // configured, so the count must advance without a music device.
  title_drum_step = 6;
  TestPlatform &platform = test_platform();
  // A step lasts 140 ms and the timer has to exceed it, hence 141.
  platform.ticks_step = 141;  // one drum step per pass
  platform.on_retrace = [&] {
    if (platform.retraces == 3) platform.keys = {KeyEsc};
  };
  EXPECT_FALSE(run_title_screen(player));
  EXPECT_EQ(title_drum_step, 2);  // 7, 0, 1, then 2 in the pass that reads Esc
  // Bits as in register BDh: 0x01 is the hi-hat, 0x08 the snare, 0x10 the bass drum.
  EXPECT_EQ(TitleDrumPattern[7], 0x01);
  EXPECT_EQ(TitleDrumPattern[5], 0x08);
  EXPECT_EQ(TitleDrumPattern[0], 0x10);
}

TEST(FloorMap, HoldsTheSpreadOfBothColours) {
  FloorMap map;
  compute_floor_map(map);
  // i = 8 * row + column: (i + i / 7 + i / 11) mod 3.
  EXPECT_EQ(map[0][0], 0);
  // For i = 7 the divisions add 1 and 0, and 8 mod 3 gives 2.
  EXPECT_EQ(map[0][7], (7 + 1 + 0) % 3);
  // The last cell of 23 rows of 8 has i = 183, and 225 mod 3 gives 0.
  EXPECT_EQ(map[22][7], (183 + 26 + 16) % 3);
}

TEST_F(TitleScreen, ANegativeScrollStillDrawsTheField) {
  FloorMap map;
  compute_floor_map(map);
  // C++ keeps the sign of a remainder, so -16 has to be raised by 23 before it can index a map
  // row.
  draw_block_field(map, -32768, false);
  const std::vector<uint8_t> negative = screen();
  // -32768 mod 23 is -16, the same map row as scroll 7.
  draw_block_field(map, 7, false);
  EXPECT_EQ(negative, screen());
}
