/*
 * Turns pictures typed as text into packed tables during compilation, then expands them at run
 * time into one byte per pixel for the drawing code. The expanded digits and the current block
 * pattern are global buffers that stay all zero until unpack_digits and load_block_pattern have
 * run, so both calls must come before anything is drawn from them. Later pattern changes overwrite
 * the single pattern buffer in place. The header has to be included here: its extern declarations
 * give the constexpr tables external linkage, which constants at namespace scope otherwise lack.
 */
#include "gfx/glyphs.h"

#include <stddef.h>

namespace {

// Not constexpr: reached only from a malformed picture, and then it stops the
// constant evaluation of the table, so the mistake is a compile error.
void picture_must_have_100_pixels() {}

// Packs a picture written as ten rows of ten values ('.' for 0, digits 1..3;
// blanks ignored) into the 2-bit format, first pixel in the top bits.
template <size_t N>
constexpr PackedGlyph pack_glyph(const char (&picture)[N]) {
  // Must start zeroed, because the loop only ORs bits in.
  PackedGlyph packed{};
  int pixel = 0;
  // The bound i + 1 < N leaves out the string's terminating null, which would otherwise be taken
  // for a pixel.
  for (size_t i = 0; i + 1 < N; ++i) {
    char ch = picture[i];
    if (ch == ' ') continue;
    // A character below '0' wraps to a large value in the cast, so the test for more than 3
    // rejects it too: '-' gives 45 - 48 = -3, which becomes 253.
    uint8_t value = ch == '.' ? 0 : uint8_t(ch - '0');
    // Checked before the write, since pixel 100 would land in bytes[25], one past the end.
    if (value > 3 || pixel >= 100) picture_must_have_100_pixels();
    // The shift runs 6, 4, 2, 0 within each byte. In digit 0, pixels 12..15 are 0, 2, 1, 1, so
    // byte 3 becomes 0 + 32 + 4 + 1 = 0x25.
    packed.bytes[pixel / 4] |= uint8_t(value << (6 - 2 * (pixel % 4)));
    ++pixel;
  }
  // Catches a picture that is too short; one that is too long already stopped inside the loop.
  if (pixel != 100) picture_must_have_100_pixels();
  return packed;
}

}  // namespace

// 0 transparent, 1 body, 2 highlight at the top-left of the stroke, 3 shadow
// on the lower and right edges.
constexpr PackedGlyph DigitGlyphs[10] = {
    pack_glyph(". . . . . . . . . ."
               ". . . 2 1 1 1 . . ."
               ". . 1 1 1 1 1 1 . ."
               ". . 1 1 3 3 1 1 . ."
               ". . 1 1 . . 1 1 . ."
               ". . 1 1 . . 1 1 . ."
               ". . 1 1 . . 1 1 . ."
               ". . 1 1 1 1 1 1 . ."
               ". . 3 1 1 1 1 3 . ."
               ". . . 3 3 3 3 . . ."),  // digit 0
    pack_glyph(". . . . . . . . . ."
               ". . . 2 1 1 1 . . ."
               ". . . 1 1 1 1 . . ."
               ". . . . 1 1 1 . . ."
               ". . . . 1 1 1 . . ."
               ". . . . 1 1 1 . . ."
               ". . . . 1 1 1 . . ."
               ". . . . 1 1 1 . . ."
               ". . . . 1 1 1 . . ."
               ". . . . 3 3 3 . . ."),  // digit 1
    pack_glyph(". . . . . . . . . ."
               ". . 2 1 1 1 1 . . ."
               ". . 1 1 1 1 1 1 . ."
               ". . 3 3 3 3 1 1 . ."
               ". . . 1 1 1 1 1 . ."
               ". . 1 1 1 1 1 3 . ."
               ". . 1 1 3 3 3 . . ."
               ". . 1 1 1 1 1 1 . ."
               ". . 1 1 1 1 1 1 . ."
               ". . 3 3 3 3 3 3 . ."),  // digit 2
    pack_glyph(". . . . . . . . . ."
               ". . 2 1 1 1 1 . . ."
               ". . 1 1 1 1 1 1 . ."
               ". . 3 3 3 3 1 1 . ."
               ". . . . 1 1 1 1 . ."
               ". . . . 1 1 1 1 . ."
               ". . . . 3 3 1 1 . ."
               ". . 1 1 1 1 1 1 . ."
               ". . 1 1 1 1 1 3 . ."
               ". . 3 3 3 3 3 . . ."),  // digit 3
    pack_glyph(". . . . . . . . . ."
               ". . 2 1 . . 1 1 . ."
               ". . 1 1 . . 1 1 . ."
               ". . 1 1 . . 1 1 . ."
               ". . 1 1 1 1 1 1 . ."
               ". . 3 1 1 1 1 1 . ."
               ". . . 3 3 3 1 1 . ."
               ". . . . . . 1 1 . ."
               ". . . . . . 3 3 . ."
               ". . . . . . . . . ."),  // digit 4
    pack_glyph(". . . . . . . . . ."
               ". . 2 1 1 1 1 1 . ."
               ". . 1 1 1 1 1 1 . ."
               ". . 1 1 3 3 3 3 . ."
               ". . 1 1 1 1 1 . . ."
               ". . 1 1 1 1 1 1 . ."
               ". . 3 3 3 3 1 1 . ."
               ". . 1 1 1 1 1 1 . ."
               ". . 1 1 1 1 1 3 . ."
               ". . 3 3 3 3 3 . . ."),  // digit 5
    pack_glyph(". . . . . . . . . ."
               ". . . 2 1 1 1 . . ."
               ". . 1 1 1 1 1 1 . ."
               ". . 1 1 3 3 3 . . ."
               ". . 1 1 1 1 1 . . ."
               ". . 1 1 1 1 1 1 . ."
               ". . 1 1 3 3 1 1 . ."
               ". . 1 1 1 1 1 1 . ."
               ". . 3 1 1 1 1 3 . ."
               ". . . 3 3 3 3 . . ."),  // digit 6
    pack_glyph(". . . . . . . . . ."
               ". . 2 1 1 1 1 1 . ."
               ". . 1 1 1 1 1 1 . ."
               ". . 3 3 3 3 1 1 . ."
               ". . . . . 1 1 1 . ."
               ". . . . 1 1 1 3 . ."
               ". . . 1 1 1 3 . . ."
               ". . 1 1 1 3 . . . ."
               ". . 1 1 3 . . . . ."
               ". . 3 3 . . . . . ."),  // digit 7
    pack_glyph(". . . . . . . . . ."
               ". . . 2 1 1 1 . . ."
               ". . 1 1 1 1 1 1 . ."
               ". . 1 1 3 3 1 1 . ."
               ". . 1 1 . . 1 1 . ."
               ". . 1 1 1 1 1 1 . ."
               ". . 1 1 3 3 1 1 . ."
               ". . 1 1 . . 1 1 . ."
               ". . 3 1 1 1 1 3 . ."
               ". . . 3 3 3 3 . . ."),  // digit 8
    pack_glyph(". . . . . . . . . ."
               ". . . 2 1 1 1 . . ."
               ". . 1 1 1 1 1 1 . ."
               ". . 1 1 3 3 1 1 . ."
               ". . 3 1 1 1 1 1 . ."
               ". . . 3 1 1 1 1 . ."
               ". . . . 3 3 1 1 . ."
               ". . . . . . 1 1 . ."
               ". . . . . . 1 1 . ."
               ". . . . . . 3 3 . ."),  // digit 9
};

// 0 cell background, 1 body, 2 light edge, 3 dark edge.
constexpr PackedGlyph BlockPatterns[5] = {
    pack_glyph(". . . 1 2 2 2 1 . ."
               ". 3 2 1 1 1 1 1 1 ."
               ". 2 1 2 1 2 1 1 1 ."
               "1 1 2 1 2 1 1 1 1 3"
               "2 1 1 2 1 1 1 1 1 3"
               "2 1 2 1 1 1 1 1 1 3"
               "1 1 1 1 1 1 1 1 1 3"
               ". 1 1 1 1 1 1 1 3 ."
               ". 3 1 1 1 1 1 3 . ."
               ". . . 3 3 3 3 . . ."),  // pattern 0
    pack_glyph(". . . 2 2 2 2 . . ."
               ". . 2 1 1 1 1 1 3 ."
               ". 2 1 1 1 1 1 1 3 ."
               "2 1 1 3 . . 1 1 1 3"
               "2 1 1 . . . . 1 1 3"
               "2 1 1 . . . . 1 1 3"
               "2 1 1 1 . . 2 1 1 3"
               ". 1 1 1 1 1 1 1 3 ."
               ". . 3 1 1 1 1 3 3 ."
               ". . . 3 3 3 3 . . ."),  // pattern 1
    pack_glyph(". 2 2 2 2 2 2 2 . ."
               "2 2 2 1 1 1 1 1 1 ."
               "2 2 1 1 1 1 1 1 1 3"
               "2 1 1 1 1 1 1 1 1 3"
               "2 1 1 1 1 1 1 1 1 3"
               "2 1 1 1 1 1 1 1 1 3"
               "2 1 1 1 1 1 1 1 1 3"
               "2 1 1 1 1 1 1 1 3 3"
               ". 1 1 1 1 1 1 3 3 3"
               ". . 3 3 3 3 3 3 3 ."),  // pattern 2
    pack_glyph("2 2 2 2 2 2 2 2 2 1"
               "2 1 1 1 1 1 1 1 1 3"
               "2 1 1 1 1 1 1 1 1 3"
               "2 1 1 3 3 3 1 1 1 3"
               "2 1 1 3 1 1 2 1 1 3"
               "2 1 1 3 1 1 2 1 1 3"
               "2 1 1 1 2 2 2 1 1 3"
               "2 1 1 1 1 1 1 1 1 3"
               "2 1 1 1 1 1 1 1 1 3"
               "1 3 3 3 3 3 3 3 3 3"),  // pattern 3
    pack_glyph(". 2 2 2 2 2 2 . . ."
               "2 2 1 1 1 1 2 2 . ."
               "2 1 3 1 1 3 1 2 3 ."
               "2 1 1 1 1 3 1 2 3 ."
               "2 1 3 1 1 1 1 2 3 ."
               "2 1 1 3 3 3 1 2 3 ."
               "2 2 1 1 1 1 2 2 3 ."
               ". 2 2 2 2 2 2 3 3 ."
               ". . 3 3 3 3 3 3 . ."
               ". . . . . . . . . ."),  // pattern 4
};

// Indexed by the digit itself, 0..9, and filled by unpack_digits.
GlyphPixels digit_pixels[10];
// Changing this alone alters nothing on screen: load_block_pattern must follow to refresh
// current_block_pattern.
uint16_t block_pattern_index = 0;
// paint_block reads this for every block it draws, whatever its colour. Blocks already on screen
// keep the old shape until repainted, which is why sweep_step marks the whole board dirty after
// switching patterns.
GlyphPixels current_block_pattern;

// Reverses pack_glyph. The picture is treated as one run of 25 * 4 = 100 pixels, because a row of
// ten ends in the middle of a byte and cannot be unpacked separately. All 100 output pixels are
// written, so out needs no clearing and may hold an earlier picture.
void unpack_glyph(const PackedGlyph &packed, GlyphPixels &out) {
  for (int i = 0; i < 25; ++i) {
    uint8_t b = packed.bytes[i];
    // The first pixel comes from the top bits, matching the shift in pack_glyph: byte 3 = 0x25
    // yields 0, 2, 1, 1 for pixels 12..15.
    out.pixels[4 * i + 0] = uint8_t((b >> 6) & 3);
    out.pixels[4 * i + 1] = uint8_t((b >> 4) & 3);
    out.pixels[4 * i + 2] = uint8_t((b >> 2) & 3);
    out.pixels[4 * i + 3] = uint8_t(b & 3);
  }
}

// Depends only on the constant table, so one call is enough and a repeated call writes the same
// pixels.
void unpack_digits() {
  for (int d = 0; d < 10; ++d) unpack_glyph(DigitGlyphs[d], digit_pixels[d]);
}

// Call this after setting block_pattern_index directly. An out-of-range index is reduced for the
// lookup only and stays as it was in the global: 7 loads pattern 2 but remains 7.
void load_block_pattern() {
  // The index is program-wide state that others may set; an out-of-range
  // value falls back to a real pattern instead of reading past the table.
  uint16_t index =
      block_pattern_index < 5 ? block_pattern_index : uint16_t(block_pattern_index % 5);
  unpack_glyph(BlockPatterns[index], current_block_pattern);
}

// Steps 4 back to 0. From an out-of-range 7 it goes to 8 % 5 = 3, the successor of the pattern 2
// that load_block_pattern shows for 7. One sweep may call this several times before the next
// render; each call overwrites the buffer, so only the last pattern gets painted.
void next_block_pattern() {
  block_pattern_index = uint16_t((block_pattern_index + 1) % 5);
  load_block_pattern();
}
