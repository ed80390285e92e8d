// A Roland MPU-401 as clones implement it: data at offset 0, status (read)
// and command (write) at offset 1. Only UART mode is modelled: there every
// data byte goes straight out as MIDI.
#pragma once

#include "virtual_pc/io_device.h"
#include "virtual_pc/sound_event.h"

class Mpu401 : public IoDevice {
 public:
  explicit Mpu401(SoundEventSink &sink) : sink_(sink) {}

  void out(uint64_t time_us, uint16_t offset, uint8_t value) override;
  uint8_t in(uint64_t time_us, uint16_t offset) override;

  bool uart_mode() const { return uart_; }

 private:
  void answer(uint8_t byte);

  SoundEventSink &sink_;
  bool uart_ = false;
  // One byte waits for the program at a time; a newer answer replaces an
  // unread one. This keeps repeated reset/UART cycles, whose last
  // acknowledge nobody reads, from piling up stale bytes.
  bool pending_ = false;
  uint8_t data_ = OpenBus;
};
