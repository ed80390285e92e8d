// Reading the recorded port traffic of the sound outputs: OPL-2 register
// writes decoded under a strict check of the delay protocol, and byte
// sequences by port.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "support/test_platform.h"

void PrintTo(const PortAccess &access, std::ostream *os);

struct RegisterWrite {
  uint8_t reg;
  uint8_t value;
  bool operator==(const RegisterWrite &) const = default;
};
void PrintTo(const RegisterWrite &write, std::ostream *os);

// The exact port traffic of one register write at base (reads answered FFh).
std::vector<PortAccess> opl_write_sequence(uint16_t base, uint8_t reg, uint8_t value);

// Decodes the log into register writes at base. Any access that is not part
// of a complete register write, with its delay reads on the right port, is a
// test failure.
std::vector<RegisterWrite> decode_opl(const std::vector<PortAccess> &log, uint16_t base);

// The values written to one port, in order.
std::vector<uint8_t> bytes_written_to(const std::vector<PortAccess> &log, uint16_t port);

size_t read_count(const std::vector<PortAccess> &log);
