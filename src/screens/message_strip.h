// The line of transient messages under the playfield, and its texts.
#pragma once

#include <stdint.h>

extern const char SongACredit[];
extern const char SongBCredit[];
extern const char PauseMessage[];
extern const char CheatsMessage[];
extern const char CheatsOnWord[];
extern const char CheatsOffWord[];
extern const char BombMessage[];
extern const char GameOverMessage[];

enum : int16_t { MessageX = 7, MessageY = 184, CheatsWordX = 127 };

// Shadowed text: first in black, then one pixel right in white.
void show_message(int16_t x, const char *text);
// Two texts drawn as one shadowed message, both shadows first.
void show_message_pair(int16_t x1, const char *text1, int16_t x2, const char *text2);
// Puts the backdrop of the game screen back over the strip from MessageX on.
void clear_message(int16_t width);
