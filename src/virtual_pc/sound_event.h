// What the virtual PC's device models hand on to sound generation: a register
// write of one emulated OPL-2 chip, or one byte for the MIDI synthesiser,
// stamped with the virtual time of the port write that caused it.
#pragma once

#include <cstdint>

enum SoundTarget : uint8_t {
  TargetOplAdlib = 0,  // the chip behind ports 388h/389h
  TargetOplLpt1 = 1,   // the OPL2LPT adapter on the first parallel port
  TargetOplLpt2 = 2,   // the OPL2LPT adapter on the second parallel port
  TargetMidi = 3,      // a MIDI byte from the MPU-401 or the SB DSP
};

struct SoundEvent {
  uint64_t time_us;
  uint8_t target;  // a SoundTarget
  uint8_t a;       // OPL: register number; MIDI: the byte
  uint8_t b;       // OPL: value
};

class SoundEventSink {
 public:
  virtual ~SoundEventSink() = default;
  // Events arrive in time order.
  virtual void sound_event(const SoundEvent &event) = 0;
};
