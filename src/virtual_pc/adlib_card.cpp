#include "virtual_pc/adlib_card.h"

namespace {
// Timer 1 counts in steps of 80 us, timer 2 in steps of 320 us; each
// overflows after 256 - count steps and reloads.
constexpr uint32_t TimerStepUs[2] = {80, 320};
// Status bits: 80h IRQ (either flag), 40h timer 1, 20h timer 2. The low bits
// of a YM3812 read as 06h (a YMF262 reads 00h there, which is how programs
// tell the two apart).
constexpr uint8_t TimerFlag[2] = {0x40, 0x20};
constexpr uint8_t StatusIrq = 0x80;
constexpr uint8_t StatusOpl2 = 0x06;
}  // namespace

void AdlibCard::out(uint64_t time_us, uint16_t offset, uint8_t value) {
  if (offset == 0) {
    address_ = value;
    return;
  }
  if (offset != 1) return;
  advance_timers(time_us);
  if (address_ == 0x02 || address_ == 0x03) count_[address_ - 2] = value;
  if (address_ == 0x04) write_timer_control(time_us, value);
  sink_.sound_event({time_us, target_, address_, value});
}

uint8_t AdlibCard::in(uint64_t time_us, uint16_t offset) {
  if (offset != 0) return OpenBus;
  advance_timers(time_us);
  uint8_t status = StatusOpl2;
  for (int i = 0; i < 2; ++i)
    if (timer_[i].flag) status |= TimerFlag[i] | StatusIrq;
  return status;
}

void AdlibCard::advance_timers(uint64_t time_us) {
  for (int i = 0; i < 2; ++i) {
    Timer &t = timer_[i];
    if (!t.running || time_us < t.next_overflow_us) continue;
    if (!(mask_ & TimerFlag[i])) t.flag = true;
    const uint64_t missed = (time_us - t.next_overflow_us) / t.period_us + 1;
    t.next_overflow_us += missed * t.period_us;
  }
}

void AdlibCard::write_timer_control(uint64_t time_us, uint8_t value) {
  // Bit 7 resets both flags and leaves everything else as it was.
  if (value & 0x80) {
    timer_[0].flag = timer_[1].flag = false;
    return;
  }
  mask_ = value & 0x60;
  for (int i = 0; i < 2; ++i) {
    Timer &t = timer_[i];
    const bool start = value & (1 << i);
    if (start && !t.running) {
      t.period_us = (256 - count_[i]) * TimerStepUs[i];
      t.next_overflow_us = time_us + t.period_us;
    }
    t.running = start;
  }
}
