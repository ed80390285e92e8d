// An Adlib-compatible card: a YM3812 at 388h (address / status) and 389h
// (data). A data write becomes a register write of the card's OPL-2 chip.
#pragma once

#include "virtual_pc/io_device.h"
#include "virtual_pc/sound_event.h"

class AdlibCard : public IoDevice {
 public:
  AdlibCard(SoundEventSink &sink, uint8_t target) : sink_(sink), target_(target) {}

  void out(uint64_t time_us, uint16_t offset, uint8_t value) override;
  // Offset 0: the chip's status byte, which depends on time (its timers'
  // flags: see io_device.h for why the core must not act on it). Offset 1:
  // FFh, since the chip drives the bus only for a status read.
  uint8_t in(uint64_t time_us, uint16_t offset) override;

 private:
  // The chip's two timers, kept only as far as their status flags go, so that
  // the usual timer-based detection of a card succeeds.
  struct Timer {
    uint32_t period_us = 0;
    bool running = false;
    bool flag = false;
    uint64_t next_overflow_us = 0;
  };

  void advance_timers(uint64_t time_us);
  void write_timer_control(uint64_t time_us, uint8_t value);

  SoundEventSink &sink_;
  uint8_t target_;
  uint8_t address_ = 0;
  uint8_t count_[2] = {0, 0};  // registers 02h and 03h
  uint8_t mask_ = 0;           // register 04h bits 6 and 5
  Timer timer_[2];
};
