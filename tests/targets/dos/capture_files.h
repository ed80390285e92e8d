// The files of DOSBox's raw captures, and the same view of the headless
// port log: OPL-2 register writes and MIDI messages, in order.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "support/headless_run.h"

struct OplWrite {
  uint8_t reg;
  uint8_t value;
  bool operator==(const OplWrite &) const = default;
};

// A raw OPL capture (DOSBox's .dro, version 2.0): the first chip's writes
// in order. DOSBox begins it at the first key-on with a dump of the chip's
// registers (all but B0h-B8h), then logs every write that changes a
// register; dump_length tells where the dump ends.
struct OplCapture {
  std::vector<OplWrite> writes;
  // When each write came, in the emulated machine's milliseconds from the
  // capture's start (DOSBox counts them itself: its delays).
  std::vector<uint32_t> ms;
  size_t dump_length = 0;
};
// Throws std::runtime_error on a malformed file.
OplCapture read_dro(const std::filesystem::path &path);

// The register writes of the Adlib card at 388h/389h in a port log.
std::vector<OplWrite> adlib_writes(const std::vector<PortWrite> &ports);

// A MIDI message: status byte and data.
using MidiMessage = std::vector<uint8_t>;
// The messages of a raw MIDI capture (a standard MIDI file of one track).
std::vector<MidiMessage> read_midi_file(const std::filesystem::path &path);
// The messages in the bytes written to one data port (330h for the
// MPU-401), running status spelled out.
std::vector<MidiMessage> midi_messages(const std::vector<PortWrite> &ports, uint16_t data_port);

// Where `part` stands as one unbroken run inside `whole`; every position.
template <typename T>
std::vector<size_t> positions_of(const std::vector<T> &part, const std::vector<T> &whole) {
  std::vector<size_t> found;
  if (part.empty() || part.size() > whole.size()) return found;
  for (size_t p = 0; p + part.size() <= whole.size(); ++p)
    if (std::equal(part.begin(), part.end(), whole.begin() + static_cast<std::ptrdiff_t>(p)))
      found.push_back(p);
  return found;
}
