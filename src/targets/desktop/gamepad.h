// Gamepads through SDL's game-controller API (its built-in mapping database
// and SDL_GAMECONTROLLERCONFIG), plugged in and out at any time. Each gives
// the keys a screen needs, as a player would guess them:
//
//   d-pad, left stick   the arrow keys, repeating as held keys do
//   A                   Enter (confirm, start, drop)
//   B                   Esc (back, quit, "no")
//   Y / X               y / n (the answers of a question)
//   Start               p (pause)
//   Back                s (switch song)
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/key_code.h"
#include "targets/desktop/typematic.h"

// What one button stands for: its key, and whether it repeats while held.
struct PadButton {
  KeyCode key;
  bool repeats;
};
// The button's key; key 0 for a button that gives none.
PadButton pad_button(uint8_t button);

class Gamepads {
 public:
  ~Gamepads() { close_all(); }
  // Before SDL quits.
  void close_all();

  // Opens and closes pads as they come and go, and turns their buttons and
  // stick into keys: push(code) for a key, the typematic for a held one.
  // True when the event was a gamepad's.
  template <typename Push>
  bool handle(const SDL_Event &event, uint64_t now_us, Typematic &typematic, Push push) {
    PadKeys keys = translate(event, now_us, typematic);
    for (int i = 0; i < keys.count; ++i) push(keys.codes[i]);
    return keys.handled;
  }

  size_t open_count() const { return pads_.size(); }

 private:
  struct PadKeys {
    bool handled = false;
    int count = 0;
    KeyCode codes[2] = {};
  };
  PadKeys translate(const SDL_Event &event, uint64_t now_us, Typematic &typematic);
  void stick(SDL_JoystickID pad, uint8_t axis, int16_t value, uint64_t now_us, Typematic &typematic,
             PadKeys &out);

  struct Pad {
    SDL_GameController *controller;
    SDL_JoystickID id;
    int8_t stick_x = 0, stick_y = 0;  // -1, 0, +1: the direction the stick holds
  };
  std::vector<Pad> pads_;
};
