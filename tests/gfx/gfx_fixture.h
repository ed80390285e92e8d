// Puts the program-wide drawing state back to its start values before each
// test, and gives the screen a known picture to detect stray writes.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "gfx/backdrop.h"
#include "gfx/glyphs.h"
#include "gfx/palette.h"
#include "settings/settings.h"
#include "support/test_platform.h"

constexpr uint8_t Untouched = 0xEE;

class GfxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings = {SpeedFast, AudioNone, OplAdlib388, MidiMpu330};
    background_index = 0;
    block_pattern_index = 0;
    colour_theme_index = 1;
    title_theme_index = 1;
    unpack_digits();
    load_block_pattern();
    std::memset(screen().pixels, Untouched, sizeof screen().pixels);
  }

  static VgaScreen &screen() { return test_platform().screen(); }
  static uint8_t pixel(int x, int y) { return test_platform().pixel(x, y); }
  static int count_written() {
    int n = 0;
    for (uint8_t p : screen().pixels) n += p != Untouched;
    return n;
  }
  // True when exactly the pixels of the rectangle were written.
  static bool only_rect_written(int x, int y, int w, int h) {
    for (int py = 0; py < 200; ++py) {
      for (int px = 0; px < 320; ++px) {
        bool inside = px >= x && px < x + w && py >= y && py < y + h;
        if (inside != (pixel(px, py) != Untouched)) return false;
      }
    }
    return true;
  }
};
