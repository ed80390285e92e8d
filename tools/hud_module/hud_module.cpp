// Writes the HUD as the DOS page reads it off the emulated screen:
//   hud_module <output.js>
// an ES module with the screen's size, the digit pictures and where the
// Score and High Score rows put their labels and digits.
#include <cstdio>
#include <string>

#include "gfx/font8x8.h"
#include "gfx/game_screen.h"
#include "gfx/glyphs.h"
#include "gfx/text.h"
#include "platform/platform.h"

namespace {

// Each picture as one string of 100 values, row by row.
std::string digit_pictures() {
  std::string out;
  for (const PackedGlyph &packed : DigitGlyphs) {
    GlyphPixels glyph;
    unpack_glyph(packed, glyph);
    out += "  '";
    for (uint8_t value : glyph.pixels) out += char('0' + value);
    out += "',\n";
  }
  return out;
}

// The label's ink as 8 strings of 8 * length columns, '#' for ink.
std::string label_rows(const char *label) {
  std::string out;
  for (int k = 0; k < 8; ++k) {
    out += "    '";
    for (const char *p = label; *p; ++p) {
      const FontGlyph &glyph = Font8x8[uint8_t(*p) - FontFirstCode];
      for (uint8_t column : glyph.columns) out += (column >> k & 1) ? '#' : '.';
    }
    out += "',\n";
  }
  return out;
}

std::string row(const HudCounter &counter) {
  return "{\n  y: " + std::to_string(counter.y) + ",\n  labelX: " + std::to_string(HudLabelX) +
         ",\n  labelY: " + std::to_string(counter.y + HudLabelDrop) + ",\n  label: [\n" +
         label_rows(counter.label) + "  ],\n}";
}

int digits_of(uint32_t value) {
  int digits = 1;
  while (value >= 10) {
    value /= 10;
    ++digits;
  }
  return digits;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: hud_module <output.js>\n");
    return 2;
  }
  std::string text =
      "// Written by the build (tools/hud_module) from the game's drawing code.\n"
      "export const screenWidth = " +
      std::to_string(ScreenWidth) + ";\n" +
      "export const screenHeight = " + std::to_string(ScreenHeight) + ";\n" +
      "// 10x10 pictures, values 0 transparent, 1 body, 2 highlight, 3 shadow.\n" +
      "export const digits = [\n" + digit_pictures() + "];\n" +
      "// The units digit's left edge, each further digit that far to the left,\n"
      "// and the most digits a field shows.\n"
      "export const unitsX = " +
      std::to_string(HudUnitsX) + ";\n" +
      "export const digitAdvance = " + std::to_string(DigitAdvance) + ";\n" +
      "export const fieldDigits = " + std::to_string(digits_of(HudFieldMax)) + ";\n" +
      "// Digits at rows y .. y + 9; the label's ink, its shadow one pixel right.\n"
      "export const score = " +
      row(hud_table[0]) + ";\n" + "export const highScore = " + row(hud_table[2]) + ";\n";
  FILE *file = std::fopen(argv[1], "w");
  if (!file || std::fputs(text.c_str(), file) < 0 || std::fclose(file) != 0) {
    std::fprintf(stderr, "hud_module: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
