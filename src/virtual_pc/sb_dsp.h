// The DSP of a Sound Blaster, as far as MIDI output goes: reset at offset 6,
// read data at 0Ah, write command/data and write status at 0Ch, read status
// at 0Eh. Command 38h sends the next byte written as one MIDI byte.
#pragma once

#include "virtual_pc/io_device.h"
#include "virtual_pc/sound_event.h"

class SbDsp : public IoDevice {
 public:
  explicit SbDsp(SoundEventSink &sink) : sink_(sink) {}

  void out(uint64_t time_us, uint16_t offset, uint8_t value) override;
  uint8_t in(uint64_t time_us, uint16_t offset) override;

 private:
  void push(uint8_t byte);

  SoundEventSink &sink_;
  bool in_reset_ = false;
  bool midi_byte_next_ = false;  // the last command was 38h
  // Bytes for the program at 0Ah, oldest first.
  uint8_t queue_[4] = {};
  int queued_ = 0;
  uint8_t last_read_ = OpenBus;
};
