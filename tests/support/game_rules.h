// The rules of the game that must hold after every pass of the game loop,
// whatever keys came: for the fuzzer of key streams and the soaks.
#pragma once

#include "game/playfield.h"

// The first rule the field breaks, or nullptr.
const char *broken_game_rule(const Playfield &field);
