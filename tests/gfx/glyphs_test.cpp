/*
 * Checks the unpacking of 10 by 10 glyphs stored with two bits per pixel, and the choice of the
 * current block pattern. The fixture's SetUp has already filled digit_pixels and loaded pattern 0,
 * so the tests read those results or change block_pattern_index and load again. Buffers are first
 * filled with 9, which two bits cannot produce, so a pixel that was never written shows up.
 */
#include "gfx/glyphs.h"

#include <cstring>

#include "gfx_fixture.h"

namespace {

using Glyphs = GfxTest;

TEST_F(Glyphs, PackedDigitOneHasTheDocumentedBytes) {
  // One hundred pixels at two bits each take exactly 25 bytes.
  const uint8_t expected[25] = {0x00, 0x00, 0x00, 0x25, 0x40, 0x01, 0x54, 0x00, 0x05,
                                0x40, 0x00, 0x54, 0x00, 0x05, 0x40, 0x00, 0x54, 0x00,
                                0x05, 0x40, 0x00, 0x54, 0x00, 0x0F, 0xC0};
  EXPECT_EQ(std::memcmp(DigitGlyphs[1].bytes, expected, 25), 0);
}

TEST_F(Glyphs, UnpackTakesTheTopBitsFirst) {
  PackedGlyph packed{};
  packed.bytes[0] = 0x1B;   // 0 1 2 3
  packed.bytes[24] = 0xC0;  // 3 0 0 0
  GlyphPixels out;
  std::memset(out.pixels, 9, sizeof out.pixels);
  unpack_glyph(packed, out);
  EXPECT_EQ(out.pixels[0], 0);
  EXPECT_EQ(out.pixels[1], 1);
  EXPECT_EQ(out.pixels[2], 2);
  EXPECT_EQ(out.pixels[3], 3);
  // The last byte holds pixels 96 to 99, so its top two bits land on pixel 96.
  EXPECT_EQ(out.pixels[96], 3);
  EXPECT_EQ(out.pixels[99], 0);
}

TEST_F(Glyphs, DigitOneUnpacksToItsPicture) {
  const char *rows[10] = {"..........", "...2111...", "...1111...", "....111...", "....111...",
                          "....111...", "....111...", "....111...", "....111...", "....333..."};
  for (int r = 0; r < 10; ++r) {
    for (int c = 0; c < 10; ++c) {
      // A dot stands for 0, and the digit characters turn into their values by subtracting '0'.
      int want = rows[r][c] == '.' ? 0 : rows[r][c] - '0';
      EXPECT_EQ(digit_pixels[1].pixels[r * 10 + c], want) << r << "," << c;
    }
  }
}

// Digits drawn 8 pixels apart must not overlap.
TEST_F(Glyphs, DigitsUseOnlyColumnsTwoToSeven) {
  for (const GlyphPixels &d : digit_pixels) {
    for (int r = 0; r < 10; ++r) {
      // At a spacing of 8, columns 8 and 9 of one digit fall on columns 0 and 1 of the next, so
      // all four must be empty.
      for (int c : {0, 1, 8, 9}) EXPECT_EQ(d.pixels[r * 10 + c], 0);
    }
  }
}

TEST_F(Glyphs, NextBlockPatternWrapsFromFourToZero) {
  block_pattern_index = 4;
  std::memset(current_block_pattern.pixels, 9, 100);
  next_block_pattern();
  EXPECT_EQ(block_pattern_index, 0);
  GlyphPixels zero;
  unpack_glyph(BlockPatterns[0], zero);
  EXPECT_EQ(std::memcmp(current_block_pattern.pixels, zero.pixels, 100), 0);
  // Pattern 0 row 0: . . . 1 2 2 2 1 . .
  EXPECT_EQ(current_block_pattern.pixels[3], 1);
  EXPECT_EQ(current_block_pattern.pixels[4], 2);
  EXPECT_EQ(current_block_pattern.pixels[8], 0);
}

TEST_F(Glyphs, NextBlockPatternStepsThroughAllFive) {
  for (int i = 1; i <= 5; ++i) {
    next_block_pattern();
    // SetUp starts at index 0, so the fifth step is back at 0.
    EXPECT_EQ(block_pattern_index, i % 5);
  }
  // Pattern 3 is the only one whose corner pixel (0, 0) is an edge.
  block_pattern_index = 2;
  next_block_pattern();
  EXPECT_EQ(current_block_pattern.pixels[0], 2);
}

TEST_F(Glyphs, OutOfRangePatternIndexStillLoadsARealPattern) {
  // The load takes the index modulo 5, so 7 gives pattern 2 and the table is not read past its
  // end.
  block_pattern_index = 7;
  load_block_pattern();
  GlyphPixels two;
  unpack_glyph(BlockPatterns[2], two);
  EXPECT_EQ(std::memcmp(current_block_pattern.pixels, two.pixels, 100), 0);
}

}  // namespace
