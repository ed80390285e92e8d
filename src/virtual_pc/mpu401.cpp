#include "virtual_pc/mpu401.h"

namespace {
constexpr uint8_t CommandReset = 0xFF;
constexpr uint8_t CommandUart = 0x3F;
constexpr uint8_t Acknowledge = 0xFE;
// Status: bit 6 set = cannot take a byte now, bit 7 set = nothing to read.
// This device is always ready; the other bits read 0.
constexpr uint8_t StatusNoData = 0x80;
}  // namespace

void Mpu401::out(uint64_t time_us, uint16_t offset, uint8_t value) {
  if (offset == 0) {
    // Outside UART mode data bytes are parameters of the intelligent mode's
    // commands, which this device does not model.
    if (uart_) sink_.sound_event({time_us, TargetMidi, value, 0});
    return;
  }
  if (offset != 1) return;
  if (value == CommandReset) {
    uart_ = false;
    answer(Acknowledge);
  } else if (!uart_) {
    // In command mode every command is acknowledged; in UART mode every
    // command but reset is ignored.
    if (value == CommandUart) uart_ = true;
    answer(Acknowledge);
  }
}

uint8_t Mpu401::in(uint64_t, uint16_t offset) {
  if (offset == 1) return pending_ ? 0x00 : StatusNoData;
  if (offset != 0) return OpenBus;
  pending_ = false;
  return data_;
}

void Mpu401::answer(uint8_t byte) {
  data_ = byte;
  pending_ = true;
}
