#include "virtual_pc/sb_dsp.h"

namespace {
constexpr uint16_t Reset = 0x6;
constexpr uint16_t ReadData = 0xA;
constexpr uint16_t Write = 0xC;
constexpr uint16_t ReadStatus = 0xE;

constexpr uint8_t Ready = 0xAA;
constexpr uint8_t CommandMidiOut = 0x38;
constexpr uint8_t CommandVersion = 0xE1;
// DSP 2.01: the version a program expects of a card that speaks 38h.
constexpr uint8_t Version[2] = {0x02, 0x01};
// Only bit 7 of the two status registers means anything; the rest reads 1.
constexpr uint8_t StatusBit7Clear = 0x7F;
constexpr uint8_t StatusBit7Set = 0xFF;
}  // namespace

void SbDsp::out(uint64_t time_us, uint16_t offset, uint8_t value) {
  if (offset == Reset) {
    // The reset pulse ends on the falling edge of bit 0; the DSP then answers
    // AAh. A real one takes about 100 us for that, this one none.
    const bool start = value & 1;
    if (in_reset_ && !start) {
      queued_ = 0;
      midi_byte_next_ = false;
      push(Ready);
    }
    in_reset_ = start;
    return;
  }
  if (offset != Write || in_reset_) return;
  if (midi_byte_next_) {
    midi_byte_next_ = false;
    sink_.sound_event({time_us, TargetMidi, value, 0});
    return;
  }
  // Other commands are taken as single bytes: only 38h has a parameter here,
  // and only 38h makes sound.
  if (value == CommandMidiOut) midi_byte_next_ = true;
  if (value == CommandVersion) {
    push(Version[0]);
    push(Version[1]);
  }
}

uint8_t SbDsp::in(uint64_t, uint16_t offset) {
  switch (offset) {
    case ReadData:
      if (queued_ > 0) {
        last_read_ = queue_[0];
        for (int i = 1; i < queued_; ++i) queue_[i - 1] = queue_[i];
        --queued_;
      }
      return last_read_;
    case Write:
      return StatusBit7Clear;  // always ready to take a byte
    case ReadStatus:
      return queued_ > 0 ? StatusBit7Set : StatusBit7Clear;
    default:
      return OpenBus;
  }
}

void SbDsp::push(uint8_t byte) {
  if (queued_ < static_cast<int>(sizeof queue_)) queue_[queued_++] = byte;
}
