// Assembles a MIDI byte stream into channel messages. Running status is
// understood; system messages (SysEx, system common, real time) are passed
// over, and data bytes with no status to belong to are dropped.
#pragma once

#include <cstdint>

struct MidiMessage {
  uint8_t status;  // 80h..EFh: kind in the high nibble, channel in the low
  uint8_t data1;
  uint8_t data2;  // 0 for the one-data-byte kinds (C0h, D0h)
};

class MidiParser {
 public:
  // True when byte completes a message, which is then in message.
  bool feed(uint8_t byte, MidiMessage &message);

 private:
  uint8_t status_ = 0;  // 0: no running status
  uint8_t data_[2] = {0, 0};
  int have_ = 0;
};
