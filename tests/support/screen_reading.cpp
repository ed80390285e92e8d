/*
 * Compares a captured screen with an indexed reference picture and reads digits and blocks out of
 * it. A frame carries only RGB, so the palette comes from the reference and colours are matched
 * through same_dac_value. The two pixel counters share count_in_box and differ in the test they
 * hand it. The HUD and board readers look for the colours of entries 1 to 6 at set 320x200
 * positions and give an empty result for another size.
 */
#include "support/screen_reading.h"

#include "gfx/game_screen.h"
#include "gfx/glyphs.h"
#include "gfx/text.h"

namespace {

// Keeps the top six bits of each channel, so FCh and FFh both become 63 and match. `a` points at
// three bytes, red first; `rgb` is packed with red in bits 16 to 23.
bool same_dac_value(const uint8_t *a, uint32_t rgb) {
  return (a[0] >> 2) == (rgb >> 18 & 0x3F) && (a[1] >> 2) == (rgb >> 10 & 0x3F) &&
         (a[2] >> 2) == (rgb >> 2 & 0x3F);
}

}  // namespace

Frame frame_of(const Picture &picture) {
  Frame frame;
  frame.width = picture.width;
  frame.height = picture.height;
  frame.rgb.reserve(picture.pixels.size() * 3);
  for (uint8_t index : picture.pixels) {
    const uint32_t rgb = picture.rgb(index);
    frame.rgb.push_back(static_cast<uint8_t>(rgb >> 16));
    frame.rgb.push_back(static_cast<uint8_t>(rgb >> 8));
    frame.rgb.push_back(static_cast<uint8_t>(rgb));
  }
  return frame;
}

// Entry 80, between the two gradients, stays fixed, as do 145 to 151; from 152 up every entry
// counts as changing.
bool fixed_entry(int i) { return !(i >= 16 && i <= 79) && !(i >= 81 && i <= 144) && i < 152; }

namespace {

// The pixels of the box for which `differs(frame pixel, reference index)`;
// the whole box when the sizes differ.
template <typename Differs>
int count_in_box(const Frame &frame, const Picture &reference, const Box &box, Differs differs) {
  // The full count keeps a wait for zero differences from succeeding, and the early return keeps
  // at() off coordinates one picture lacks.
  if (frame.width != reference.width || frame.height != reference.height)
    return box.width * box.height;
  int count = 0;
  for (int y = box.y; y < box.y + box.height; ++y)
    for (int x = box.x; x < box.x + box.width; ++x)
      count += differs(frame.at(x, y), reference.at(x, y));
  return count;
}

bool is_ink(const uint8_t *pixel, const Picture &reference) {
  for (int entry = 1; entry <= 6; ++entry)
    if (same_dac_value(pixel, reference.rgb(entry))) return true;
  return false;
}

}  // namespace

int differing_fixed_pixels(const Frame &frame, const Picture &reference, const Box &box) {
  return count_in_box(frame, reference, box, [&](const uint8_t *pixel, uint8_t index) {
    return fixed_entry(index) && !same_dac_value(pixel, reference.rgb(index));
  });
}

int differing_ink_pixels(const Frame &frame, const Picture &reference, const Box &box) {
  return count_in_box(frame, reference, box, [&](const uint8_t *pixel, uint8_t index) {
    return (index >= 1 && index <= 6) != is_ink(pixel, reference);
  });
}

std::string read_hud_number(const Frame &frame, const Picture &reference, int y) {
  std::string number;
  if (frame.width != 320 || frame.height != 200) return number;
  // A digit's ink lies in columns 2..7 of its picture, so the places, 8
  // pixels apart, do not overlap.
  for (int x = HudUnitsX; x - DigitAdvance >= 0; x -= DigitAdvance) {
    // Ten rows of six columns, with picture column 2 stored first: row 1, column 3 lands at index
    // 7.
    std::array<bool, 60> ink{};
    bool any = false;
    for (int r = 0; r < 10; ++r)
      for (int c = 2; c < 8; ++c)
        any |= ink[r * 6 + c - 2] = is_ink(frame.at(x + c, y + r), reference);
    // The first blank place ends the number, so ink further left is not read.
    if (!any) break;
    char digit = '?';
    for (int d = 0; d < 10 && digit == '?'; ++d) {
      GlyphPixels glyph;
      unpack_glyph(DigitGlyphs[d], glyph);
      bool same = true;
      for (int r = 0; r < 10; ++r)
        for (int c = 2; c < 8; ++c) same &= (glyph.pixels[r * 10 + c] != 0) == ink[r * 6 + c - 2];
      if (same) digit = static_cast<char>('0' + d);
    }
    number.insert(number.begin(), digit);
  }
  return number;
}

Board read_board(const Frame &frame, const Picture &reference) {
  Board board{};
  if (frame.width != 320 || frame.height != 200) return board;
  for (int row = 0; row < 14; ++row) {
    for (int column = 0; column < 16; ++column) {
      // Odd entries 1, 3, 5 are colour A and its shades, even ones colour B.
      int ink[2] = {0, 0};
      for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
          // Cell (0, 0) starts at x 5, y 35; column 15 of row 13 covers x 155 to 164 and y 165 to
          // 174.
          const uint8_t *pixel = frame.at(column * 10 + 5 + x, row * 10 + 35 + y);
          for (int entry = 1; entry <= 6; ++entry)
            if (same_dac_value(pixel, reference.rgb(entry))) ++ink[(entry + 1) % 2];
        }
      }
      // Every block pattern paints most of its cell in the block colours; an
      // empty cell shows the backdrop and the sweeper.
      if (ink[0] + ink[1] >= 40) board[row][column] = ink[0] >= ink[1] ? 1 : 2;
    }
  }
  return board;
}

int blocks_in_rows(const Board &board, int first, int last) {
  int blocks = 0;
  for (int row = first; row <= last; ++row)
    for (uint8_t cell : board[row]) blocks += cell != 0;
  return blocks;
}
