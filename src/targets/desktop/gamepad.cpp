/*
 * Turns game controller events into the key codes the keyboard would give, and tells the typematic
 * which held directions to repeat. Pads are opened and closed as they come and go; buttons go
 * through a fixed table, while the left stick is reduced to one held direction per axis,
 * remembered in its pad so that only changes produce keys.
 */
#include "targets/desktop/gamepad.h"

namespace {

// A stick past half its way holds a direction; back inside a quarter it lets go.
constexpr int16_t StickPress = 16384, StickRelease = 8192;

// A source number for the typematic: one per pad and held direction.
int source_of(SDL_JoystickID pad, int direction) { return (pad + 1) * 16 + direction; }

enum Direction { StickLeft = 1, StickRight, StickUp, StickDown };

}  // namespace

// Key 0 marks a button without a key. Only the directions repeat while held.
PadButton pad_button(uint8_t button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return {KeyUp, true};
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return {KeyDown, true};
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return {KeyLeft, true};
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return {KeyRight, true};
    case SDL_CONTROLLER_BUTTON_A:
      return {KeyEnter, false};
    case SDL_CONTROLLER_BUTTON_B:
      return {KeyEsc, false};
    case SDL_CONTROLLER_BUTTON_Y:
      return {'y', false};
    case SDL_CONTROLLER_BUTTON_X:
      return {'n', false};
    case SDL_CONTROLLER_BUTTON_START:
      return {'p', false};
    case SDL_CONTROLLER_BUTTON_BACK:
      return {'s', false};
    default:
      return {0, false};
  }
}

void Gamepads::close_all() {
  for (const Pad &pad : pads_) SDL_GameControllerClose(pad.controller);
  pads_.clear();
}

Gamepads::PadKeys Gamepads::translate(const SDL_Event &event, uint64_t now_us,
                                      Typematic &typematic) {
  PadKeys out;
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      // Here SDL's which is a device index, but in the other controller events it is an instance
      // id, so the id is fetched now for later lookups. A pad that fails to open is not listed.
      if (SDL_GameController *c = SDL_GameControllerOpen(event.cdevice.which))
        pads_.push_back({c, SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c))});
      out.handled = true;
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      for (auto pad = pads_.begin(); pad != pads_.end(); ++pad) {
        if (pad->id != event.cdevice.which) continue;
        SDL_GameControllerClose(pad->controller);
        pads_.erase(pad);
        // The erase invalidates the iterator, so the loop must end here.
        break;
      }
      typematic.stop();  // nothing it held may go on repeating
      out.handled = true;
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      out.handled = true;
      const PadButton b = pad_button(event.cbutton.button);
      const int source = source_of(event.cbutton.which, 8 + event.cbutton.button);
      if (b.key == 0) break;
      if (event.type == SDL_CONTROLLERBUTTONUP) {
        typematic.let_go(source);
        break;
      }
      // A press gives its key at once; hold only arranges the repeats. A button that does not
      // repeat ends any repeat under way.
      out.codes[out.count++] = b.key;
      if (b.repeats)
        typematic.hold(source, b.key, now_us);
      else
        typematic.stop();
      break;
    }
    case SDL_CONTROLLERAXISMOTION:
      out.handled = true;
      stick(event.caxis.which, event.caxis.axis, event.caxis.value, now_us, typematic, out);
      break;
    default:
      break;
  }
  return out;
}

void Gamepads::stick(SDL_JoystickID id, uint8_t axis, int16_t value, uint64_t now_us,
                     Typematic &typematic, PadKeys &out) {
  if (axis != SDL_CONTROLLER_AXIS_LEFTX && axis != SDL_CONTROLLER_AXIS_LEFTY) return;
  for (Pad &pad : pads_) {
    if (pad.id != id) continue;
    const bool x = axis == SDL_CONTROLLER_AXIS_LEFTX;
    int8_t &held = x ? pad.stick_x : pad.stick_y;
    // Between the two thresholds the old state stands, so a trembling stick does not chatter: from
    // rest 10000 gives nothing, 17000 presses, back at 10000 it is still held, and 8000 lets go.
    int8_t now = held;
    if (value <= -StickPress) now = -1;
    if (value >= StickPress) now = 1;
    if (value > -StickRelease && value < StickRelease) now = 0;
    if (now == held) return;
    // Means something only when a direction was held. A stick thrown from -20000 to 20000 without
    // a reading between lets go of left before it holds right.
    const int was = held < 0 ? (x ? StickLeft : StickUp) : (x ? StickRight : StickDown);
    if (held != 0) typematic.let_go(source_of(id, was));
    held = now;
    if (now == 0) return;
    const int direction = now < 0 ? (x ? StickLeft : StickUp) : (x ? StickRight : StickDown);
    const KeyCode key = now < 0 ? (x ? KeyLeft : KeyUp) : (x ? KeyRight : KeyDown);
    out.codes[out.count++] = key;
    typematic.hold(source_of(id, direction), key, now_us);
    return;
  }
}
