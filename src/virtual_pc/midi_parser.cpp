#include "virtual_pc/midi_parser.h"

namespace {
int data_bytes(uint8_t status) {
  const uint8_t kind = status & 0xF0;
  return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}
}  // namespace

bool MidiParser::feed(uint8_t byte, MidiMessage &message) {
  if (byte >= 0xF8) return false;  // real time: may fall anywhere, changes nothing
  if (byte >= 0xF0) {
    // SysEx and system common end running status; their data bytes are
    // then dropped for want of a status.
    status_ = 0;
    have_ = 0;
    return false;
  }
  if (byte & 0x80) {
    status_ = byte;
    have_ = 0;
    return false;
  }
  if (status_ == 0) return false;
  data_[have_++] = byte;
  if (have_ < data_bytes(status_)) return false;
  message = {status_, data_[0], have_ == 2 ? data_[1] : uint8_t{0}};
  have_ = 0;
  return true;
}
