/*
 * Paints the message line straight over whatever is there, so a longer old text shows past a
 * shorter new one until clear_message wipes it.
 */
#include "screens/message_strip.h"

#include "gfx/backdrop.h"
#include "gfx/text.h"

const char SongACredit[] = "'Verrimont' by Brannoc";
const char SongBCredit[] = "'Caldrosa' by Oskhal";
const char PauseMessage[] = "Game paused. Press 'p' to continue.";
const char CheatsMessage[] = "Cheats are now";
const char CheatsOnWord[] = "enabled.";
const char CheatsOffWord[] = "disabled.";
const char BombMessage[] = "Bomb!";
const char GameOverMessage[] = "Game over. Press any key to quit.";

namespace {
enum : uint8_t { ShadowColour = 0, MessageColour = 9 };
}

void show_message(int16_t x, const char *text) {
  draw_text(x, MessageY, text, ShadowColour);
  draw_text(static_cast<int16_t>(x + 1), MessageY, text, MessageColour);
}

void show_message_pair(int16_t x1, const char *text1, int16_t x2, const char *text2) {
  for (int16_t i = 0; i < 2; ++i) {
    const uint8_t colour = i == 0 ? ShadowColour : MessageColour;
    draw_text(static_cast<int16_t>(x1 + i), MessageY, text1, colour);
    draw_text(static_cast<int16_t>(x2 + i), MessageY, text2, colour);
  }
}

void clear_message(int16_t width) {
  // The width is in pixels: a text of n characters shown at MessageX needs 8 * n + 1, the last
  // pixel being the shadow offset.
  fill_backdrop(MessageX, MessageY, width, 8, background_index, ShadeBright);
}
