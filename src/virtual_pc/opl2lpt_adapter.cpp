/*
 * Holds the last data byte and, at each fall of the write strobe, takes it as register number or
 * sends it on as a sound event.
 */
#include "virtual_pc/opl2lpt_adapter.h"

namespace {
constexpr uint8_t ControlA0 = 0x01;
constexpr uint8_t ControlWrite = 0x04;
constexpr uint8_t StatusIdle = 0x7F;
constexpr uint8_t ControlUnused = 0xE0;
}  // namespace

void Opl2LptAdapter::out(uint64_t time_us, uint16_t offset, uint8_t value) {
  if (offset == 0) {
    data_ = value;
    return;
  }
  if (offset != 2) return;
  const bool falling = (control_ & ControlWrite) && !(value & ControlWrite);
  control_ = value;
  if (!falling) return;
  // A0 counts as the falling write has it: 0Dh then 09h stores a number, 0Ch then 08h sends a
  // value.
  if (value & ControlA0)
    address_ = data_;
  else
    sink_.sound_event({time_us, target_, address_, data_});
}

uint8_t Opl2LptAdapter::in(uint64_t, uint16_t offset) {
  switch (offset) {
    case 0:
      return data_;
    case 1:
      return StatusIdle;
    case 2:
      return control_ | ControlUnused;
    default:
      return OpenBus;
  }
}
