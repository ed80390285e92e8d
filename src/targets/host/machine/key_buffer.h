// The PC BIOS keyboard buffer: 15 keys in the order pressed; a key pressed
// while it is full is lost (the BIOS beeps). And the pace of the keyboard's
// own repeat of a held key, which the machines without one give it.
#pragma once

#include <stdint.h>

#include "platform/key_code.h"

// The PC keyboard's typematic repeat, at the rate a keyboard starts with:
// the key held last repeats after 500 ms, 10.9 times a second.
inline constexpr uint64_t TypematicDelayUs = 500000;
inline constexpr uint64_t TypematicIntervalUs = 91743;  // 1 / 10.9 s

class KeyBuffer {
 public:
  static constexpr int Capacity = 15;

  bool push(KeyCode key) {
    if (count_ == Capacity) return false;
    keys_[(head_ + count_) % Capacity] = key;
    ++count_;
    return true;
  }
  bool empty() const { return count_ == 0; }
  KeyCode pop() {
    const KeyCode key = keys_[head_];
    head_ = (head_ + 1) % Capacity;
    --count_;
    return key;
  }

 private:
  KeyCode keys_[Capacity] = {};
  int head_ = 0;
  int count_ = 0;
};
