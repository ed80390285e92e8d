/*
 * Feeds keys to confirm_quit on the test platform and checks its answer, how many retraces it
 * waited, the picture and the palette cycling. The dialog returns only on an answering key, so a
 * test queues its keys beforehand or adds them from on_retrace. Settings are global and are reset
 * first, which selects the fast drawing.
 */
#include "screens/quit_dialog.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "gfx/palette.h"
#include "platform/key_code.h"
#include "screen_helpers.h"
#include "settings/settings.h"
#include "support/test_platform.h"

namespace {

struct AnswerCase {
  std::vector<KeyCode> keys;
  bool result;
  int retraces;  // passes the dialog stayed up before the answer
};

class QuitAnswers : public testing::TestWithParam<AnswerCase> {};

}  // namespace

TEST_P(QuitAnswers, YesNoAndDroppedKeys) {
  settings = {};
  const AnswerCase &c = GetParam();
  test_platform().keys.assign(c.keys.begin(), c.keys.end());
  EXPECT_EQ(confirm_quit("Really quit?"), c.result);
  // A key is read before the retrace of its pass, so an immediate answer counts 0 and every
  // dropped key adds 1.
  EXPECT_EQ(test_platform().retraces, c.retraces);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, QuitAnswers,
    testing::Values(AnswerCase{{'y'}, true, 0}, AnswerCase{{'Y'}, true, 0},
                    AnswerCase{{'n'}, false, 0}, AnswerCase{{'N'}, false, 0},
                    AnswerCase{{KeyEsc}, false, 0}, AnswerCase{{'q'}, false, 0},
                    AnswerCase{{KeySpace, KeyEnter, 'Q', 'y'}, true, 3},
                    AnswerCase{{KeyUp, KeyDown, KeyLeft, KeyRight, 'n'}, false, 4}));

// Twelve characters of 8 pixels make 96; a margin of 10 on each side gives a box 116 wide, and
// (320 - 116) / 2 puts its left edge at 102.
TEST(QuitDialog, BoxAndTextsStandWhereTheMessageLengthPutsThem) {
  settings = {};
  setup_palette(1);
  settings.machine_speed = SpeedSlow;
  test_platform().keys = {'n'};
  EXPECT_FALSE(confirm_quit("Really quit?"));
  dump_screen("quit_slow");
  const TestPlatform &p = test_platform();
  // Flat: entry 32 of the bright gradient outside, of the dim one in the box
  // spanning x 102..217, y 80..119.
  constexpr uint8_t Bright = 16 + 32;
  constexpr uint8_t Dim = 81 + 32;
  EXPECT_EQ(p.pixel(102, 80), Dim);
  EXPECT_EQ(p.pixel(217, 119), Dim);
  EXPECT_EQ(p.pixel(101, 80), Bright);
  EXPECT_EQ(p.pixel(218, 119), Bright);
  EXPECT_EQ(p.pixel(102, 79), Bright);
  EXPECT_EQ(p.pixel(217, 120), Bright);
  EXPECT_TRUE(text_drawn(112, 90, "Really quit?", 9));
  EXPECT_TRUE(text_drawn(120, 104, "[Y]es", 1));
  EXPECT_TRUE(text_drawn(170, 104, "[N]o", 2));
  EXPECT_EQ(p.pixel(0, 0), 0);  // corner ornament
  EXPECT_EQ(p.pixel(5, 0), 8);  // its edge
  // The exact set over all 64000 pixels also catches stray colours that the single probes miss.
  std::set<uint8_t> colours(p.screen().pixels, p.screen().pixels + 64000);
  EXPECT_EQ(colours, (std::set<uint8_t>{0, 1, 2, 5, 6, 8, 9, Bright, Dim}));
}

TEST(QuitDialog, FastDrawsRings) {
  settings = {};
  setup_palette(1);
  test_platform().keys = {'n'};
  EXPECT_FALSE(confirm_quit("Really quit?"));
  dump_screen("quit_fast");
  std::set<uint8_t> outside;
  // Row 60 lies above the box, so only the background is sampled.
  for (int x = 0; x < 320; ++x) outside.insert(test_platform().pixel(x, 60));
  EXPECT_GT(outside.size(), 5u);
}

TEST(QuitDialog, CyclingRestartsAtPhaseZeroAndRunsAtTwentySteps) {
  settings = {};
  setup_palette(1);
  cycle_palette(17);
  TestPlatform &p = test_platform();
  p.on_retrace = [&] {
    p.ticks += 51;  // one phase step per pass
    // Put in at the third retrace, the key is read in the fourth pass, while entry 16 still shows
    // phase 2.
    if (p.retraces == 3) p.keys = {'n'};
  };
  EXPECT_FALSE(confirm_quit("Really quit?"));
  // Phase 17 from before is dropped: passes 1..3 cycle with phases 0, 1, 2.
  EXPECT_EQ(p.screen().dac[16][0], Gradient[2].r);
  EXPECT_EQ(p.screen().dac[16][1], Gradient[2].g);
  EXPECT_EQ(p.screen().dac[16][2], Gradient[2].b);
}
