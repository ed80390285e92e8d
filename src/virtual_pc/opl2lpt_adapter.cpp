#include "virtual_pc/opl2lpt_adapter.h"

namespace {
constexpr uint8_t kControlA0 = 0x01;
constexpr uint8_t kControlWrite = 0x04;
constexpr uint8_t kStatusIdle = 0x7F;
constexpr uint8_t kControlUnused = 0xE0;
}  // namespace

void Opl2LptAdapter::out(uint64_t time_us, uint16_t offset, uint8_t value) {
  if (offset == 0) {
    data_ = value;
    return;
  }
  if (offset != 2) return;
  const bool falling = (control_ & kControlWrite) && !(value & kControlWrite);
  control_ = value;
  if (!falling) return;
  if (value & kControlA0)
    address_ = data_;
  else
    sink_.sound_event({time_us, target_, address_, data_});
}

uint8_t Opl2LptAdapter::in(uint64_t, uint16_t offset) {
  switch (offset) {
    case 0:
      return data_;
    case 1:
      return kStatusIdle;
    case 2:
      return control_ | kControlUnused;
    default:
      return kOpenBus;
  }
}
