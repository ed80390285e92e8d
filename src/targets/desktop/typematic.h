// The PC keyboard's typematic repeat: the key pressed last repeats after
// 500 ms, 10.9 times a second (the rate a keyboard starts with), until it is
// released or another key goes down. The desktop's own auto-repeat has its
// own delay and rate, often three times as fast, so it is not passed on: its
// repeated key-down events and the text they bring are dropped here.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "targets/desktop/key_translation.h"
#include "targets/host/machine/key_buffer.h"

class Typematic {
 public:
  static constexpr uint64_t DelayUs = TypematicDelayUs;
  static constexpr uint64_t IntervalUs = TypematicIntervalUs;
  static constexpr uint64_t Never = UINT64_MAX;

  // A keyboard event (key-down, key-up, text input) seen at now_us, in the
  // order SDL delivers them: the KeyCodes it gives the program.
  KeyTranslation handle(const SDL_Event &event, uint64_t now_us);
  // Calls push(code) for each repeat due by now_us.
  template <typename Push>
  void repeat_due(uint64_t now_us, Push push) {
    // A long stall (a suspended machine) brings one burst, not hours of keys.
    for (int burst = 0; count_ != 0 && now_us >= next_us_; ++burst) {
      if (burst == 16) {
        next_us_ = now_us + IntervalUs;
        break;
      }
      for (int i = 0; i < count_; ++i) push(codes_[i]);
      next_us_ += IntervalUs;
    }
  }
  // When the next repeat is due; Never while no key repeats.
  uint64_t next_due_us() const { return count_ != 0 ? next_us_ : Never; }
  // The window lost the keyboard.
  void stop() { scancode_ = SDL_SCANCODE_UNKNOWN, source_ = 0, count_ = 0; }

  // A direction held on a gamepad (source: any number but 0, one per d-pad
  // button or stick direction) repeats as a key does, until it is let go or
  // another press takes over.
  void hold(int source, KeyCode code, uint64_t now_us);
  void let_go(int source) {
    if (source != 0 && source == source_) stop();
  }

 private:
  SDL_Scancode scancode_ = SDL_SCANCODE_UNKNOWN;  // the key that repeats
  int source_ = 0;                                // or the gamepad direction
  KeyCode codes_[SDL_TEXTINPUTEVENT_TEXT_SIZE] = {};
  int count_ = 0;
  uint64_t next_us_ = 0;
  // The last keyboard event was a key-down of the desktop's repeat: the text
  // right behind it is that repeat's too.
  bool after_repeat_ = false;
  // The last keyboard event was a fresh key-down: its text is what it repeats.
  bool after_press_ = false;
  // The last keyboard event was an Alt code: the text behind it is dropped.
  bool after_alt_ = false;
};
