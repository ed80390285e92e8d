/*
 * Checks the font table, then the routines that draw text and numbers from it. Glyphs are stored
 * by column and digits by row, so the expected pixels are recomputed from those tables and
 * compared with the screen. Written pixels are also counted, which shows that the background stays
 * untouched and that clipped parts do not reappear elsewhere. Strings advance to the right,
 * whereas numbers start at their last digit and grow to the left.
 */
#include "gfx/text.h"

#include <cstring>

#include "gfx/font8x8.h"
#include "gfx_fixture.h"

namespace {

using Text = GfxTest;

TEST_F(Text, Length) {
  EXPECT_EQ(text_length(nullptr), 0);
  EXPECT_EQ(text_length(""), 0);
  EXPECT_EQ(text_length("Really quit?"), 12);
}

TEST_F(Text, DocumentedGlyphsAreExact) {
  struct Case {
    char c;
    uint8_t columns[8];
  };
  // Each byte is one column, left to right, with bit 0 as the top row. The 0x7C in 'A' therefore
  // has ink in rows 2 to 6.
  const Case cases[] = {
      {' ', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
      {'0', {0x00, 0x3C, 0x62, 0x52, 0x4A, 0x46, 0x3C, 0x00}},
      {'A', {0x00, 0x7C, 0x12, 0x12, 0x12, 0x12, 0x7C, 0x00}},
      {'g', {0x00, 0x18, 0xA4, 0xA4, 0xA4, 0x7C, 0x00, 0x00}},
      {'[', {0x00, 0x00, 0x7E, 0x42, 0x42, 0x00, 0x00, 0x00}},
      {'M', {0x00, 0x7E, 0x04, 0x08, 0x08, 0x04, 0x7E, 0x00}},
      {'j', {0x00, 0x40, 0x80, 0x80, 0x88, 0x7A, 0x00, 0x00}},
  };
  for (const Case &c : cases) {
    // The table starts at the space, so a character's index is its code minus 32.
    EXPECT_EQ(std::memcmp(Font8x8[c.c - 32].columns, c.columns, 8), 0) << c.c;
  }
}

// The 8-pixel advance relies on blank column 7 and row 0; only descenders
// and the underscore reach row 7, only the underscore column 0.
TEST_F(Text, GlyphsKeepTheirBox) {
  for (int code = 32; code <= 126; ++code) {
    const FontGlyph &g = Font8x8[code - 32];
    bool descender = std::strchr("gjpqy_", code) != nullptr;
    uint8_t all = 0;
    // The columns are merged with OR, so each bit of the result tells whether its row has ink in
    // any column.
    for (uint8_t c : g.columns) all |= c;
    EXPECT_EQ(g.columns[7], 0) << char(code);
    EXPECT_EQ(all & 0x01, 0) << char(code);
    EXPECT_EQ((all & 0x80) != 0, descender) << char(code);
    if (code != '_') {
      EXPECT_EQ(g.columns[0], 0) << char(code);
    }
    if (code != ' ') {
      EXPECT_NE(all, 0) << char(code);
    }
  }
}

TEST_F(Text, DrawsInkOnlyAndLeavesTheRest) {
  draw_text(100, 50, "A", 9);
  const uint8_t *columns = Font8x8['A' - 32].columns;
  for (int j = 0; j < 8; ++j) {
    for (int k = 0; k < 8; ++k) {
      EXPECT_EQ(pixel(100 + j, 50 + k), (columns[j] >> k & 1) ? 9 : Untouched);
    }
  }
  // 'A' has two columns of five ink pixels and four of two: 10 + 8 = 18.
  EXPECT_EQ(count_written(), 18);
}

TEST_F(Text, ClipsAtTheRightAndBottomEdges) {
  struct Case {
    int x, y;
    int columns, rows;  // glyph columns and rows that may show
  };
  // At x 316 only 320 - 316 = 4 columns fit, and at y 195 only 200 - 195 = 5 rows.
  const Case cases[] = {{316, 50, 4, 8}, {100, 195, 8, 5}, {316, 195, 4, 5}, {320, 50, 0, 0}};
  for (const Case &c : cases) {
    SetUp();
    draw_text(int16_t(c.x), int16_t(c.y), "#", 9);  // '#' has ink in columns 1..6, rows 1..6
    const uint8_t *columns = Font8x8['#' - 32].columns;
    int expected = 0;
    for (int j = 0; j < c.columns; ++j) {
      for (int k = 0; k < c.rows; ++k) {
        bool ink = columns[j] >> k & 1;
        expected += ink;
        EXPECT_EQ(pixel(c.x + j, c.y + k), ink ? 9 : Untouched);
      }
    }
    // Equal counts rule out that clipped columns continued on the next screen row.
    EXPECT_EQ(count_written(), expected) << c.x << "," << c.y;
  }
}

TEST_F(Text, UnknownCodesDrawNothingButAdvance) {
  // These codes lie on both sides of the table's range of 32 to 126. Where char is signed, 200 and
  // 255 arrive as negative numbers, so a check of the upper limit alone would not stop them.
  const char codes[] = {1, 31, 127, char(200), char(255)};
  for (char code : codes) {
    SetUp();
    const char text[] = {code, 'A', '\0'};
    draw_text(0, 0, text, 9);
    EXPECT_EQ(pixel(1, 1), Untouched);
    // The unknown code still takes up eight pixels, which puts column 1 of the 'A' at x 9.
    EXPECT_EQ(pixel(8 + 1, 2), 9) << int(uint8_t(code));
    EXPECT_EQ(count_written(), 18);
  }
}

TEST_F(Text, EmptyAndNullStringsDrawNothing) {
  draw_text(10, 10, "", 9);
  draw_text(10, 10, nullptr, 9);
  draw_text_scaled(10, 10, nullptr, 9, 2);
  EXPECT_EQ(count_written(), 0);
}

TEST_F(Text, ScaledTextFillsBlocksAndAdvancesByEightN) {
  draw_text_scaled(10, 20, ".A", 9, 3);
  // '.' has its one ink pixel at column 3, row 6.
  EXPECT_EQ(pixel(10 + 9, 20 + 18), 9);
  // The ink pixel becomes a 3 by 3 block covering x 19 to 21 and y 38 to 40. This is its last
  // corner, and the next check lies just outside.
  EXPECT_EQ(pixel(10 + 11, 20 + 20), 9);
  EXPECT_EQ(pixel(10 + 12, 20 + 18), Untouched);
  // 'A' at 10 + 24: column 1 row 2 is ink.
  EXPECT_EQ(pixel(34 + 3, 20 + 6), 9);
  EXPECT_EQ(count_written(), 9 * (1 + 18));
}

TEST_F(Text, ScaledTextClipsItsBlocks) {
  // At scale 4 a glyph is 32 pixels wide and high. The first one crosses both the right and the
  // bottom edge, and the second starts at 332, wholly off the screen.
  draw_text_scaled(300, 180, "##", 9, 4);
  // Nothing wraps to the left side or beyond the last row.
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 300; ++x) ASSERT_EQ(pixel(x, y), Untouched);
  }
  EXPECT_GT(count_written(), 0);
}

struct NumberCase {
  uint32_t value;
  int x;
  int digits;
};

TEST_F(Text, NumbersRunRightToLeft) {
  // Zero still draws one digit, and the largest 32-bit value needs ten, the leftmost at 304 - 9 *
  // 8 = 232.
  const NumberCase cases[] = {{0, 304, 1}, {305, 304, 3}, {4294967295u, 304, 10}, {9, 100, 1}};
  for (const NumberCase &c : cases) {
    SetUp();
    draw_number(int16_t(c.x), 40, c.value, 1);
    uint32_t v = c.value;
    for (int i = 0; i < c.digits; ++i, v /= 10) {
      const uint8_t *pixels = digit_pixels[v % 10].pixels;
      int left = c.x - 8 * i;
      for (int r = 0; r < 10; ++r) {
        // Digit cells are ten pixels wide but only eight apart, so neighbours overlap by two.
        // Columns 2 to 7 belong to a single digit and can be compared without regard to drawing
        // order.
        for (int col = 2; col < 8; ++col) {
          uint8_t p = pixels[r * 10 + col];
          // Value 0 is transparent; 1, 2 and 3 become the colour plus 0, 2 and 4, here 1, 3 and 5.
          uint8_t want = p == 0 ? Untouched : uint8_t(1 + 2 * (p - 1));
          ASSERT_EQ(pixel(left + col, 40 + r), want) << c.value << " digit " << i;
        }
      }
    }
    // Nothing left of the leftmost digit's ink.
    int leftmost = c.x - 8 * (c.digits - 1);
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < leftmost + 2; ++x) ASSERT_EQ(pixel(x, y), Untouched) << c.value;
    }
  }
}

TEST_F(Text, NumberColoursAreDPlusZeroTwoFour) {
  draw_number(100, 40, 1, 2);
  EXPECT_EQ(pixel(100 + 3, 41), 4);  // highlight
  EXPECT_EQ(pixel(100 + 4, 41), 2);  // body
  EXPECT_EQ(pixel(100 + 4, 49), 6);  // shadow
}

}  // namespace
