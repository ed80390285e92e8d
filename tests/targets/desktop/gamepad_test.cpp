// A gamepad's buttons and stick as keys: the mapping, the repeat of held
// directions, and a stick that must pass half its way to count.
#include "targets/desktop/gamepad.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(PadButton, EveryScreenCanBePlayedWithThePad) {
  struct Case {
    uint8_t button;
    KeyCode key;
    bool repeats;
  };
  const Case cases[] = {
      {SDL_CONTROLLER_BUTTON_DPAD_UP, KeyUp, true},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, KeyDown, true},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, KeyLeft, true},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, KeyRight, true},
      {SDL_CONTROLLER_BUTTON_A, KeyEnter, false},
      {SDL_CONTROLLER_BUTTON_B, KeyEsc, false},
      {SDL_CONTROLLER_BUTTON_Y, 'y', false},
      {SDL_CONTROLLER_BUTTON_X, 'n', false},
      {SDL_CONTROLLER_BUTTON_START, 'p', false},
      {SDL_CONTROLLER_BUTTON_BACK, 's', false},
      {SDL_CONTROLLER_BUTTON_GUIDE, 0, false},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0, false},
  };
  for (const Case &c : cases) {
    const PadButton b = pad_button(c.button);
    EXPECT_EQ(b.key, c.key) << int(c.button);
    EXPECT_EQ(b.repeats, c.repeats) << int(c.button);
  }
}

SDL_Event button(bool down, uint8_t which) {
  SDL_Event e{};
  e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  e.cbutton.which = 0;
  e.cbutton.button = which;
  return e;
}

TEST(Gamepads, AHeldDirectionRepeatsLikeAKeyUntilItIsLetGo) {
  Gamepads pads;
  Typematic typematic;
  std::vector<KeyCode> keys;
  auto push = [&](KeyCode k) { keys.push_back(k); };
  EXPECT_TRUE(pads.handle(button(true, SDL_CONTROLLER_BUTTON_DPAD_LEFT), 0, typematic, push));
  EXPECT_EQ(keys, std::vector<KeyCode>{KeyLeft});
  // As the keyboard: after 500 ms, 10.9 a second.
  typematic.repeat_due(Typematic::DelayUs - 1, push);
  EXPECT_EQ(keys.size(), 1u);
  typematic.repeat_due(Typematic::DelayUs + 2 * Typematic::IntervalUs, push);
  EXPECT_EQ(keys.size(), 4u);
  pads.handle(button(false, SDL_CONTROLLER_BUTTON_DPAD_LEFT), 0, typematic, push);
  EXPECT_EQ(typematic.next_due_us(), Typematic::Never);

  // A button that does not repeat takes the repeat over, as a key does.
  pads.handle(button(true, SDL_CONTROLLER_BUTTON_DPAD_DOWN), 0, typematic, push);
  pads.handle(button(true, SDL_CONTROLLER_BUTTON_A), 0, typematic, push);
  EXPECT_EQ(keys.back(), KeyEnter);
  EXPECT_EQ(typematic.next_due_us(), Typematic::Never);
  // Letting go of another button stops nothing.
  pads.handle(button(true, SDL_CONTROLLER_BUTTON_DPAD_UP), 0, typematic, push);
  pads.handle(button(false, SDL_CONTROLLER_BUTTON_DPAD_DOWN), 0, typematic, push);
  EXPECT_NE(typematic.next_due_us(), Typematic::Never);
}

}  // namespace
