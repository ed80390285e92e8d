#include "virtual_pc/sb_dsp.h"

namespace {
constexpr uint16_t kReset = 0x6;
constexpr uint16_t kReadData = 0xA;
constexpr uint16_t kWrite = 0xC;
constexpr uint16_t kReadStatus = 0xE;

constexpr uint8_t kReady = 0xAA;
constexpr uint8_t kCommandMidiOut = 0x38;
constexpr uint8_t kCommandVersion = 0xE1;
// DSP 2.01: the version a program expects of a card that speaks 38h.
constexpr uint8_t kVersion[2] = {0x02, 0x01};
// Only bit 7 of the two status registers means anything; the rest reads 1.
constexpr uint8_t kStatusBit7Clear = 0x7F;
constexpr uint8_t kStatusBit7Set = 0xFF;
}  // namespace

void SbDsp::out(uint64_t time_us, uint16_t offset, uint8_t value) {
  if (offset == kReset) {
    // The reset pulse ends on the falling edge of bit 0; the DSP then answers
    // AAh. A real one takes about 100 us for that, this one none.
    const bool start = value & 1;
    if (in_reset_ && !start) {
      queued_ = 0;
      midi_byte_next_ = false;
      push(kReady);
    }
    in_reset_ = start;
    return;
  }
  if (offset != kWrite || in_reset_) return;
  if (midi_byte_next_) {
    midi_byte_next_ = false;
    sink_.sound_event({time_us, TargetMidi, value, 0});
    return;
  }
  // Other commands are taken as single bytes: only 38h has a parameter here,
  // and only 38h makes sound.
  if (value == kCommandMidiOut) midi_byte_next_ = true;
  if (value == kCommandVersion) {
    push(kVersion[0]);
    push(kVersion[1]);
  }
}

uint8_t SbDsp::in(uint64_t, uint16_t offset) {
  switch (offset) {
    case kReadData:
      if (queued_ > 0) {
        last_read_ = queue_[0];
        for (int i = 1; i < queued_; ++i) queue_[i - 1] = queue_[i];
        --queued_;
      }
      return last_read_;
    case kWrite:
      return kStatusBit7Clear;  // always ready to take a byte
    case kReadStatus:
      return queued_ > 0 ? kStatusBit7Set : kStatusBit7Clear;
    default:
      return kOpenBus;
  }
}

void SbDsp::push(uint8_t byte) {
  if (queued_ < static_cast<int>(sizeof queue_)) queue_[queued_++] = byte;
}
