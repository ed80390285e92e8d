// One device on the virtual PC's I/O bus. Ports are given as offsets from the
// device's base; the bus only routes, the device alone knows its protocol.
#pragma once

#include <cstdint>

class IoDevice {
 public:
  virtual ~IoDevice() = default;
  virtual void out(uint64_t time_us, uint16_t offset, uint8_t value) = 0;
  virtual uint8_t in(uint64_t time_us, uint16_t offset) = 0;
};

// What an ISA bus gives for a port that nothing drives.
inline constexpr uint8_t OpenBus = 0xFF;
