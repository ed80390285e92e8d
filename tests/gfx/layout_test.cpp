#include "gfx/framebuffer.h"
#include "gfx/game_screen.h"
#include "gfx/text.h"
#include "gfx_fixture.h"

namespace {

class Layout : public GfxTest {
 protected:
  uint32_t score = 305, blocks = 0, high = 999999;
  void SetUp() override {
    GfxTest::SetUp();
    hud_table[0].value = &score;
    hud_table[1].value = &blocks;
    hud_table[2].value = &high;
  }
  void TearDown() override {
    for (HudCounter &row : hud_table) row.value = nullptr;
  }
  // The game loop's HUD refresh: a row is drawn when its counter differs
  // from what was drawn last.
  int refresh_hud() {
    int drawn = 0;
    for (HudCounter *row = hud_table; row->label; ++row) {
      if (hud_field_value(*row->value) == row->cached) continue;
      row->cached = hud_field_value(*row->value);
      draw_hud_value(*row);
      ++drawn;
    }
    return drawn;
  }
};

TEST_F(Layout, TableRows) {
  EXPECT_EQ(hud_table[0].y, 37);
  EXPECT_STREQ(hud_table[0].label, "Score:");
  EXPECT_EQ(hud_table[1].y, 54);
  EXPECT_STREQ(hud_table[1].label, "Blocks:");
  EXPECT_EQ(hud_table[2].y, 163);
  EXPECT_STREQ(hud_table[2].label, "High Score:");
  EXPECT_EQ(hud_table[2].colour, 2);
  EXPECT_EQ(hud_table[3].label, nullptr);
  EXPECT_LE(text_length(KeyHelp), 38);
}

TEST_F(Layout, EveryPixelOutsideThePlayfieldIsDrawn) {
  for (uint16_t kind : {Xor, Rings, Diagonal}) {
    SetUp();
    background_index = kind;
    draw_game_layout(hud_table);
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        bool playfield = x >= 5 && x < 165 && y >= 35 && y < 175;
        ASSERT_EQ(pixel(x, y) == Untouched, playfield) << x << "," << y << " kind " << kind;
      }
    }
  }
}

TEST_F(Layout, LayoutMakesTheHudRedrawEveryValue) {
  draw_game_layout(hud_table);
  EXPECT_EQ(refresh_hud(), 3);
  EXPECT_EQ(refresh_hud(), 0);
  draw_game_layout(hud_table);
  for (HudCounter *row = hud_table; row->label; ++row) EXPECT_EQ(row->cached, HudNotDrawn);
  EXPECT_EQ(refresh_hud(), 3);
  // Blocks 0 shows one digit 0 at 304: its body column 2 in colour 1,
  // nothing of a second digit at 296.
  EXPECT_EQ(pixel(304 + 2, 54 + 2), 1);
  EXPECT_GE(pixel(296 + 4, 54 + 4), 16);
  // High score 999999 in colour 2, leftmost digit at 264.
  EXPECT_EQ(pixel(264 + 6, 163 + 2), 2);
}

TEST_F(Layout, HudValueErasesTheOldDigits) {
  draw_game_layout(hud_table);
  refresh_hud();
  score = 7;
  refresh_hud();
  // The hundreds digit of 305 at 288 is gone, back to the dim backdrop.
  for (int y = 35; y < 49; ++y) {
    for (int x = 260; x < 296; ++x) ASSERT_GE(pixel(x, y), 81) << x << "," << y;
  }
}

TEST_F(Layout, TextsStandWhereTheLayoutSays) {
  draw_game_layout(hud_table);
  // Header "Krambolo r29" (12 characters) from x 112; 'K' has ink in its
  // column 1 at rows 1..6: shadow at 113, white at 114.
  EXPECT_EQ(pixel(113, 6), 0);
  EXPECT_EQ(pixel(114, 6), 9);
  // HUD label "Score:" white at 172, shadow at 173 would be overdrawn where
  // the letters overlap; 'S' has ink at column 2 row 1.
  EXPECT_EQ(pixel(172 + 2, 38 + 1), 9);
  // First help line in light grey, after the gap in grey.
  EXPECT_EQ(pixel(175 + 1, 76 + 2), 10);  // 'C'
  EXPECT_EQ(pixel(175 + 2, 97 + 1), 11);  // 'T'
  // Corners: black triangle edged in dark grey.
  EXPECT_EQ(pixel(0, 0), 0);
  EXPECT_EQ(pixel(5, 0), 8);
  EXPECT_EQ(pixel(319, 194), 8);
}

TEST_F(Layout, NullTableDrawsTheLayoutWithoutHud) {
  draw_game_layout(nullptr);
  EXPECT_EQ(pixel(0, 0), 0);
}

}  // namespace
