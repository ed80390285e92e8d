/*
 * Turns two kinds of evidence into comparable lists: capture files, parsed from bytes loaded
 * whole, and logged port writes, replayed in order. OPL data becomes register/value pairs and MIDI
 * data becomes complete messages, whichever side it came from. The file readers throw on input
 * they reject, while the port readers skip what they cannot use.
 */
#include "targets/dos/capture_files.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty vector, which the readers' size checks then reject.
std::vector<uint8_t> bytes_of(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The top byte is widened before its shift, since as a promoted int it could reach the sign bit.
// Reads past the end throw std::out_of_range.
uint32_t little32(const std::vector<uint8_t> &b, size_t at) {
  return b.at(at) | b.at(at + 1) << 8 | b.at(at + 2) << 16 | uint32_t(b.at(at + 3)) << 24;
}

uint32_t big32(const std::vector<uint8_t> &b, size_t at) {
  return uint32_t(b.at(at)) << 24 | b.at(at + 1) << 16 | b.at(at + 2) << 8 | b.at(at + 3);
}

// Bytes of a channel message, status included, by its high nibble.
size_t message_length(uint8_t status) {
  switch (status & 0xF0) {
    case 0xC0:
    case 0xD0:
      return 2;
    default:
      return 3;
  }
}

bool is_key_on_register(uint8_t reg) { return reg >= 0xB0 && reg <= 0xB8; }

}  // namespace

OplCapture read_dro(const fs::path &path) {
  const std::vector<uint8_t> b = bytes_of(path);
  if (b.size() < 26 || std::string(b.begin(), b.begin() + 8) != "DBRAWOPL" || b[8] != 2 ||
      b[10] != 0)
    throw std::runtime_error("not a version 2.0 raw OPL capture: " + path.string());
  const uint32_t pairs = little32(b, 12);
  const uint8_t short_delay = b[23], long_delay = b[24], codemap_length = b[25];
  const size_t codemap = 26, data = codemap + codemap_length;
  // Widened to size_t first, so a huge pair count cannot wrap in 32 bits and pass.
  if (data + 2 * size_t{pairs} > b.size()) throw std::runtime_error("truncated capture");
  OplCapture capture;
  bool in_dump = true;
  uint32_t ms = 0;
  for (uint32_t i = 0; i < pairs; ++i) {
    const uint8_t code = b[data + 2 * i], value = b[data + 2 * i + 1];
    if (code == short_delay || code == long_delay) {
      // Delays are stored less one: value 2 adds 3 ms under the short code, 768 ms under the long
      // one.
      ms += (value + 1u) * (code == short_delay ? 1u : 256u);
      in_dump = false;
      continue;
    }
    if (code & 0x80) continue;  // the second chip: the game has one
    if ((code & 0x7F) >= codemap_length) throw std::runtime_error("code outside the codemap");
    const uint8_t reg = b[codemap + (code & 0x7F)];
    if (is_key_on_register(reg)) in_dump = false;
    capture.writes.push_back({reg, value});
    capture.ms.push_back(ms);
    // Stays frozen after the first delay or key-on write; that key-on is stored but not counted.
    if (in_dump) capture.dump_length = capture.writes.size();
  }
  return capture;
}

std::vector<OplWrite> adlib_writes(const std::vector<PortWrite> &ports) {
  std::vector<OplWrite> writes;
  // The selected register persists, so repeated data writes reuse it.
  uint8_t reg = 0;
  for (const PortWrite &p : ports) {
    if (p.port == 0x388) reg = p.value;
    if (p.port == 0x389) writes.push_back({reg, p.value});
  }
  return writes;
}

std::vector<MidiMessage> read_midi_file(const fs::path &path) {
  const std::vector<uint8_t> b = bytes_of(path);
  if (b.size() < 22 || std::string(b.begin(), b.begin() + 4) != "MThd" ||
      std::string(b.begin() + 14, b.begin() + 18) != "MTrk")
    throw std::runtime_error("not a MIDI file of one track: " + path.string());
  size_t i = 22;
  const size_t end = i + big32(b, 18);
  if (end > b.size()) throw std::runtime_error("truncated MIDI file");
  std::vector<MidiMessage> messages;
  uint8_t status = 0;
  while (i < end) {
    // Bytes with the high bit set continue the number: 81 48 takes two bytes. The time is dropped.
    while (b.at(i++) & 0x80) {
    }                       // the delta time
    if (b.at(i) == 0xFF) {  // a meta event: type, length, data
      i += 3 + b.at(i + 2);
      continue;
    }
    // A data byte here means running status: the previous status stays in force and nothing is
    // consumed.
    if (b.at(i) & 0x80) status = b.at(i++);
    if (status == 0) throw std::runtime_error("MIDI data before any status");
    MidiMessage m = {status};
    for (size_t k = 1; k < message_length(status); ++k) m.push_back(b.at(i++));
    messages.push_back(m);
  }
  return messages;
}

std::vector<MidiMessage> midi_messages(const std::vector<PortWrite> &ports, uint16_t data_port) {
  std::vector<MidiMessage> messages;
  MidiMessage current;
  uint8_t status = 0;
  for (const PortWrite &p : ports) {
    if (p.port != data_port) continue;
    if (p.value & 0x80) {
      status = p.value;
      current = {status};
    } else if (status != 0) {
      // Running status: 90 3C 40 3E 40 yields 90 3C 40, then 90 3E 40.
      if (current.empty()) current = {status};
      current.push_back(p.value);
    }
    if (!current.empty() && current.size() == message_length(current[0])) {
      messages.push_back(current);
      current.clear();
    }
  }
  return messages;
}
