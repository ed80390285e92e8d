// Draws the 8x8 font, a few of the game's strings and a game screen with the
// real drawing code and saves each as a PNG scaled up for viewing:
//   font_sheet <output directory>
// writes font_sheet.png, font_sample.png and game_layout.png.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gfx/backdrop.h"
#include "gfx/framebuffer.h"
#include "gfx/game_screen.h"
#include "gfx/glyphs.h"
#include "gfx/palette.h"
#include "gfx/text.h"
#include "settings/settings.h"
#include "targets/idle/idle_platform.h"

namespace {

IdlePlatform platform;

// Saves the area (x, y, width, height) of the screen, each pixel as a
// scale x scale block, in the colours of the DAC.
bool save_png(const std::string &path, int x0, int y0, int width, int height, int scale) {
  FILE *file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, width * scale, height * scale, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(size_t(width) * scale * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint8_t *c = platform.screen().dac[platform.screen().pixel(x0 + x, y0 + y)];
      for (int s = 0; s < scale; ++s) {
        for (int k = 0; k < 3; ++k)
          row[(size_t(x) * scale + s) * 3 + k] = widen_dac_component(c[k]);
      }
    }
    for (int s = 0; s < scale; ++s) png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

// All 95 glyphs, 16 to a line on a 12-pixel grid, each on a grey square so
// that its 8x8 cell and the blank column and row are visible.
void draw_font_sheet() {
  clear_screen();
  for (int code = 32; code <= 126; ++code) {
    int i = code - 32;
    int16_t x = int16_t(4 + (i % 16) * 12);
    int16_t y = int16_t(4 + (i / 16) * 12);
    fill_rect(x, y, 8, 8, 8);
    char text[2] = {char(code), '\0'};
    draw_text(x, y, text, 9);
  }
}

const char *const samples[] = {
    "Krambolo",
    "Game over. Press any key to quit.",
    "Really quit?",
    "[Y]es",
    "[N]o",
    "'Verrimont' by Brannoc",
    "Cheats are now enabled.",
    "The quick brown fox jumps over",
    "the lazy dog. 0123456789 (#$%&@)",
    "PACK MY BOX WITH FIVE DOZEN",
    "LIQUOR JUGS! {a+b=c} <x*y/z> ~^_|\\",
};

// The game's strings as the screens draw them: plain, shadowed and enlarged.
void draw_sample() {
  clear_screen();
  int16_t y = 4;
  for (const char *s : samples) {
    draw_text(4, y, s, 9);
    y = int16_t(y + 10);
  }
  fill_rect(0, y, 320, 40, 48);
  draw_text(5, int16_t(y + 4), "Really quit?", 0);
  draw_text(4, int16_t(y + 3), "Really quit?", 9);
  draw_text_scaled(4, int16_t(y + 14), "Krambolo", 9, 3);
}

uint32_t score = 305, blocks = 42, high_score = 999999;

void draw_game() {
  clear_screen();
  hud_table[0].value = &score;
  hud_table[1].value = &blocks;
  hud_table[2].value = &high_score;
  draw_game_layout(hud_table);
  for (HudCounter *row = hud_table; row->label; ++row) {
    row->cached = *row->value;
    draw_hud_value(*row);
  }
  for (int16_t r = 0; r < 14; ++r) {
    for (int16_t c = 0; c < 16; ++c) {
      // Empty above, then rows of each kind, the sweeper in column 6.
      uint8_t kind = r < 6 ? 0 : uint8_t((r - 6 + c / 4) % 7);
      draw_cell(c, r, c == 6, kind);
    }
  }
  draw_text(8, 185, "Game over. Press any key to quit.", 0);
  draw_text(7, 184, "Game over. Press any key to quit.", 9);
}

}  // namespace

int main(int argc, char **argv) {
  std::string dir = argc > 1 ? argv[1] : ".";
  install_host_platform(&platform);
  unpack_digits();
  load_block_pattern();
  setup_palette(1);
  if (argc > 2) background_index = uint16_t(std::atoi(argv[2]));
  if (argc > 3) block_pattern_index = uint16_t(std::atoi(argv[3]));
  load_block_pattern();
  bool ok = true;
  draw_font_sheet();
  ok &= save_png(dir + "/font_sheet.png", 0, 0, 200, 80, 4);
  draw_sample();
  ok &= save_png(dir + "/font_sample.png", 0, 0, 320, 200, 3);
  draw_game();
  ok &= save_png(dir + "/game_layout.png", 0, 0, 320, 200, 3);
  if (!ok) std::fprintf(stderr, "font_sheet: cannot write the pictures to %s\n", dir.c_str());
  return ok ? 0 : 1;
}
