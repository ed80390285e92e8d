/*
 * Runs the palette functions against the test platform and compares what they leave in its DAC and
 * in the Gradient table with literal colours. dac() and gradient() turn both stores into Rgb
 * values, so the comparisons share one equality and one printer. Where the order of writes
 * matters, dac_write_order() installs a recording platform for the length of one call. The later
 * tests build on the earlier ranges: setup_palette() is checked as a layout of colour sets,
 * gradient entries and unused gaps.
 */
#include "gfx/palette.h"

#include "gfx_fixture.h"

namespace {

using Palette = GfxTest;

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Rgb &c) {
  return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

Rgb dac(int index) {
  const uint8_t *c = test_platform().screen().dac[index];
  return {c[0], c[1], c[2]};
}

// The DAC entries that draw() writes, in the order it writes them.
template <typename Draw>
std::vector<int> dac_write_order(Draw draw) {
  struct Recorder : TestPlatform {
    std::vector<int> order;
    void write_dac(uint8_t index, uint8_t r, uint8_t g, uint8_t b) override {
      // The index is noted before the base call carries out the write, so recording adds to the
      // write and does not replace it.
      order.push_back(index);
      TestPlatform::write_dac(index, r, g, b);
    }
  };
  Recorder recorder;
  install_host_platform(&recorder);
  draw();
  // The recorder is a local object, so the shared platform has to be installed again before the
  // function returns; otherwise the host platform pointer would outlive its target.
  install_host_platform(&test_platform());
  return recorder.order;
}

Rgb gradient(int i) { return {Gradient[i].r, Gradient[i].g, Gradient[i].b}; }

TEST_F(Palette, ColourSetsAtTheirBrightness) {
  struct Case {
    int theme, brightness;
    Rgb entries[6];
  };
  // Entries 0 and 1 are the two base colours scaled by the brightness with the fraction dropped:
  // 57 * 50 / 100 gives 28 and 11 gives 5. The darker pair falls faster: entry 4 has red 34 at 100
  // but 8 at 50, and reaches 0 at 10.
  const Case cases[] = {
      {1, 100, {{57, 11, 11}, {11, 57, 49}, {61, 43, 43}, {43, 61, 58}, {34, 6, 6}, {6, 34, 29}}},
      {0,
       100,
       {{22, 22, 22}, {53, 53, 53}, {47, 47, 47}, {59, 59, 59}, {13, 13, 13}, {31, 31, 31}}},
      {1, 50, {{28, 5, 5}, {5, 28, 24}, {24, 20, 20}, {20, 24, 24}, {8, 1, 1}, {1, 8, 7}}},
      {1, 10, {{5, 1, 1}, {1, 5, 4}, {4, 3, 3}, {3, 4, 4}, {0, 0, 0}, {0, 0, 0}}},
  };
  for (const Case &c : cases) {
    set_colour_set(40, ThemeTable[c.theme], uint8_t(c.brightness));
    for (int k = 0; k < 6; ++k) {
      EXPECT_EQ(dac(40 + k), c.entries[k]) << "theme " << c.theme << " at " << c.brightness;
    }
  }
}

TEST_F(Palette, ColourSetWritesSixEntriesInOrder) {
  const std::vector<int> order = dac_write_order([] { set_colour_set(146, ThemeTable[0], 100); });
  EXPECT_EQ(order, (std::vector<int>{146, 147, 148, 149, 150, 151}));
}

TEST_F(Palette, BrightnessAboveOneHundredStaysInTheDacRange) {
  // 255 is the largest brightness a uint8_t can hold. DAC components have six bits, so 63 is the
  // highest value allowed.
  set_colour_set(40, ThemeTable[4], 255);
  for (int k = 0; k < 6; ++k) EXPECT_LE(dac(40 + k).r, 63);
  EXPECT_EQ(dac(40), (Rgb{57, 11, 11}));
}

TEST_F(Palette, GradientOfThemeOne) {
  build_gradient(1);
  EXPECT_EQ(gradient(0), (Rgb{10, 2, 14}));
  EXPECT_EQ(gradient(63), (Rgb{10, 2, 14}));
  EXPECT_EQ(gradient(1), (Rgb{10, 2, 15}));
  EXPECT_EQ(gradient(31), (Rgb{26, 11, 57}));
  EXPECT_EQ(gradient(32), (Rgb{26, 11, 57}));
  // The table rises to index 31 and mirrors from 32 on, so the peak appears twice and both ends
  // are equal. On the way up blue gains 43 in 31 steps and red only 16, which is why index 1
  // differs from index 0 in blue alone.
  for (int i = 0; i < 32; ++i) EXPECT_EQ(gradient(i), gradient(63 - i));
}

TEST_F(Palette, GradientThemeWrapsAtTwentyTwo) {
  build_gradient(1);
  // build_gradient() overwrites the one shared table, so the first result is copied out before
  // theme 23, which is 23 % 22 = 1, is built.
  std::vector<Rgb> one;
  for (int i = 0; i < 64; ++i) one.push_back(gradient(i));
  build_gradient(23);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(gradient(i), one[i]);
}

TEST_F(Palette, CycleWritesBrightAndQuarterBrightRanges) {
  build_gradient(7);
  cycle_palette(64);
  std::vector<Rgb> at64;
  for (int i = 0; i < 256; ++i) at64.push_back(dac(i));
  // The phase repeats after 64 steps, so 0 must reproduce all 256 entries saved at phase 64.
  cycle_palette(0);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(dac(i), at64[i]) << i;
  for (int i = 0; i < 64; ++i) {
    Rgb e = gradient(i);
    EXPECT_EQ(dac(16 + i), e);
    EXPECT_EQ(dac(81 + i), (Rgb{e.r >> 2, e.g >> 2, e.b >> 2}));
  }
  cycle_palette(1);
  // At phase p, entry 16 + i shows gradient (i + p) % 64. With p = 1 the last entry, 79, therefore
  // wraps round to gradient 0.
  EXPECT_EQ(dac(16), gradient(1));
  EXPECT_EQ(dac(79), gradient(0));
  EXPECT_EQ(dac(81), (Rgb{gradient(1).r >> 2, gradient(1).g >> 2, gradient(1).b >> 2}));
}

TEST_F(Palette, CycleWritesInterleaved) {
  const std::vector<int> order = dac_write_order([] { cycle_palette(5); });
  // Each of the 64 gradient steps writes its bright entry and then its quarter-bright one, 128
  // writes in all.
  ASSERT_EQ(order.size(), 128u);
  for (int i = 0; i < 64; ++i) {
    EXPECT_EQ(order[2 * i], 16 + i);
    EXPECT_EQ(order[2 * i + 1], 81 + i);
  }
}

TEST_F(Palette, NextThemeFromTwentyOneGivesTheGreys) {
  colour_theme_index = 21;
  next_theme();
  // The stored index counts on past the last theme; only the lookup is reduced, 22 % 22 = 0.
  EXPECT_EQ(colour_theme_index, 22);
  EXPECT_EQ(dac(1), (Rgb{22, 22, 22}));
  EXPECT_EQ(dac(6), (Rgb{31, 31, 31}));
  // Theme 0's gradient: high 40 >> 2 = 10 at 31, low 20 >> 4 = 1 at 0.
  EXPECT_EQ(gradient(31), (Rgb{10, 10, 10}));
  EXPECT_EQ(gradient(0), (Rgb{1, 1, 1}));
}

TEST_F(Palette, NextThemeWrapsTheIndexAt65536) {
  colour_theme_index = 65535;
  next_theme();
  // The index is 16 bits wide, so 65535 + 1 comes back as 0.
  EXPECT_EQ(colour_theme_index, 0);
  EXPECT_EQ(dac(1), (Rgb{22, 22, 22}));
}

TEST_F(Palette, SetupWritesTheLayoutAndKeepsTheIndices) {
  colour_theme_index = 5;
  title_theme_index = 1;
  setup_palette(1);
  EXPECT_EQ(colour_theme_index, 5);
  EXPECT_EQ(title_theme_index, 1);
  EXPECT_EQ(dac(0), (Rgb{0, 0, 0}));
  EXPECT_EQ(dac(1), (Rgb{11, 57, 19}));  // theme 5 colour A
  EXPECT_EQ(dac(8), (Rgb{4, 4, 4}));
  EXPECT_EQ(dac(9), (Rgb{63, 63, 63}));
  EXPECT_EQ(dac(10), (Rgb{56, 56, 56}));
  EXPECT_EQ(dac(11), (Rgb{46, 46, 46}));
  EXPECT_EQ(dac(146), (Rgb{22, 22, 22}));
  EXPECT_EQ(dac(151), (Rgb{31, 31, 31}));
  EXPECT_EQ(dac(152), (Rgb{57, 11, 11}));           // title theme 1 at 100 %
  // The title sets follow each other six entries apart and lose 10 % each time: set 5 starts at
  // 182 with 50 %, and set 9 ends at 211 with 10 %.
  EXPECT_EQ(dac(152 + 6 * 5), (Rgb{28, 5, 5}));     // at 50 %
  EXPECT_EQ(dac(152 + 6 * 9 + 5), (Rgb{0, 0, 0}));  // darker B at 10 %
  EXPECT_EQ(dac(16), (Rgb{10, 2, 14}));             // gradient of theme 1, phase 0
  EXPECT_EQ(dac(47), (Rgb{26, 11, 57}));
  // A quarter of the gradient's peak: 26 >> 2 = 6, 11 >> 2 = 2, 57 >> 2 = 14.
  EXPECT_EQ(dac(81 + 31), (Rgb{6, 2, 14}));
  for (int unused : {7, 12, 13, 14, 15, 80, 145, 212, 255}) EXPECT_EQ(dac(unused), (Rgb{0, 0, 0}));
}

}  // namespace
