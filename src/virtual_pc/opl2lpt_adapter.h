// An OPL2LPT adapter on a parallel port: an OPL-2 chip whose address/data
// bus is the port's data register (offset 0) and whose control lines are
// the port's control register (offset 2). Bit 2 (the port's INIT line)
// drives the chip's write strobe: the chip takes the byte on the data lines
// when the bit goes low. Bit 0 (STROBE, inverted on the connector) drives
// the chip's A0: set for a register number, clear for a value.
#pragma once

#include "virtual_pc/io_device.h"
#include "virtual_pc/sound_event.h"

class Opl2LptAdapter : public IoDevice {
 public:
  Opl2LptAdapter(SoundEventSink &sink, uint8_t target) : sink_(sink), target_(target) {}

  void out(uint64_t time_us, uint16_t offset, uint8_t value) override;
  // A plain printer port reads back its data latch and its control latch (the
  // three unused control bits read 1); nothing drives the status lines, so the
  // status register shows the pull-ups (BUSY is inverted, hence 7Fh).
  uint8_t in(uint64_t time_us, uint16_t offset) override;

 private:
  SoundEventSink &sink_;
  uint8_t target_;
  uint8_t data_ = 0;
  // What a BIOS leaves in the control register: INIT high, SELECT active.
  uint8_t control_ = 0x0C;
  uint8_t address_ = 0;
};
