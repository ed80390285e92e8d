// One device on the virtual PC's I/O bus. Ports are given as offsets from the
// device's base; the bus only routes, the device alone knows its protocol.
#pragma once

#include <cstdint>

class IoDevice {
 public:
  virtual ~IoDevice() = default;
  virtual void out(uint64_t time_us, uint16_t offset, uint8_t value) = 0;
  // A read whose value the core acts on (a status bit it waits for, a byte
  // it compares) must give the same at any time_us: a recorded session keeps
  // no port reads, and its replay runs the virtual PC on a clock of its own
  // (targets/host/layers/platform_layer.h). The Adlib card alone breaks this (its
  // status shows its timers); the core reads it only to wait and drops the
  // value (tests/virtual_pc/replayable_reads_test.cpp holds both).
  virtual uint8_t in(uint64_t time_us, uint16_t offset) = 0;
};

// What an ISA bus gives for a port that nothing drives.
inline constexpr uint8_t OpenBus = 0xFF;
