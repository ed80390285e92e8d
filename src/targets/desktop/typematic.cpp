/*
 * Tracks the one key or pad direction that repeats, with its codes and next due time. A key-down
 * restarts the delay, and the text event behind it adds the characters to repeat.
 */
#include "targets/desktop/typematic.h"

KeyTranslation Typematic::handle(const SDL_Event &event, uint64_t now_us) {
  if (event.type == SDL_TEXTINPUT) {
    if (after_repeat_ || after_alt_) return {};
    const KeyTranslation t = translate_key_event(event);
    if (after_press_) {
      for (int i = 0; i < t.count && count_ < SDL_TEXTINPUTEVENT_TEXT_SIZE; ++i)
        codes_[count_++] = t.keys[i];
    }
    return t;
  }
  if (event.type == SDL_KEYDOWN && event.key.repeat) {
    after_repeat_ = true;
    after_press_ = false;
    return {};
  }
  after_repeat_ = false;
  after_press_ = false;
  after_alt_ = false;
  if (event.type == SDL_KEYUP) {
    // Releasing some other key leaves the repeat running.
    if (event.key.keysym.scancode == scancode_) stop();
    return {};
  }
  if (event.type != SDL_KEYDOWN) return {};
  // Any fresh key, Shift alone included, takes the repeat over.
  const KeyTranslation t = translate_key_event(event);
  scancode_ = event.key.keysym.scancode;
  // Clearing the source makes a later let_go of the pad direction harmless to this key's repeat.
  source_ = 0;
  count_ = 0;
  next_us_ = now_us + DelayUs;
  if (!t.toggle_fullscreen && !t.screenshot) {
    for (int i = 0; i < t.count; ++i) codes_[count_++] = t.keys[i];
    after_press_ = !t.drops_text;
    after_alt_ = t.drops_text;
  }
  return t;
}

void Typematic::hold(int source, KeyCode code, uint64_t now_us) {
  // Likewise, the release of a key pressed earlier must not stop the pad's repeat.
  scancode_ = SDL_SCANCODE_UNKNOWN;
  source_ = source;
  codes_[0] = code;
  count_ = 1;
  next_us_ = now_us + DelayUs;
  after_repeat_ = after_press_ = after_alt_ = false;
}
