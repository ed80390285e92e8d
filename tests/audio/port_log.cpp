/*
 * Models the port traffic of one OPL-2 register write and uses that model to check and decode a
 * recorded log. decode_opl takes a register and value from the log, has opl_write_sequence build
 * the full traffic for them, and compares the two access by access. The PrintTo functions make
 * mismatches readable in test failures, and two small helpers filter or count raw accesses.
 */
#include "port_log.h"

#include <gtest/gtest.h>

#include <iomanip>

namespace {

// Taking unsigned matters: a uint8_t sent straight to the stream would print as a character. The
// width lasts for one value only, so it is set on each call.
std::ostream &hex(std::ostream &os, unsigned v, int width) {
  return os << std::hex << std::uppercase << std::setw(width) << std::setfill('0') << v << std::dec;
}

}  // namespace

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PortAccess. A write of A0h to port 388h prints as "out 388h=A0h".
void PrintTo(const PortAccess &access, std::ostream *os) {
  *os << (access.is_write ? "out " : "in ");
  hex(*os, access.port, 3) << "h=";
  hex(*os, access.value, 2) << "h";
}

void PrintTo(const RegisterWrite &write, std::ostream *os) {
  hex(*os, write.reg, 2) << "h=";
  hex(*os, write.value, 2) << "h";
}

std::vector<PortAccess> opl_write_sequence(uint16_t base, uint8_t reg, uint8_t value) {
  std::vector<PortAccess> out;
  auto reads = [&](uint16_t port, int n) {
    for (int i = 0; i < n; ++i) out.push_back({false, port, 0xFF});
  };
  // Any other base is taken for a parallel port, whose write has 49 accesses instead of 43.
  if (base == 0x388) {
    out.push_back({true, 0x388, reg});
    reads(0x388, 6);
    out.push_back({true, 0x389, value});
    reads(0x389, 35);
    return out;
  }
  const uint16_t control = base + 2;
  out.push_back({true, base, reg});
  for (uint8_t b : {0x0D, 0x09, 0x0D}) out.push_back({true, control, b});
  reads(control, 6);
  out.push_back({true, base, value});
  for (uint8_t b : {0x0C, 0x08, 0x0C}) out.push_back({true, control, b});
  reads(control, 35);
  return out;
}

std::vector<RegisterWrite> decode_opl(const std::vector<PortAccess> &log, uint16_t base) {
  std::vector<RegisterWrite> out;
  // Where the value follows the register: after 1 + 6 accesses at 388h, or after 1 + 3 strobes + 6
  // reads on a parallel port.
  const size_t value_offset = base == 0x388 ? 7 : 10;
  size_t i = 0;
  while (i < log.size()) {
    // Guards the indexing below. A log cut off later, within the final reads, is caught in the
    // loop, where got becomes null.
    if (i + value_offset >= log.size()) {
      ADD_FAILURE() << "incomplete register write at access " << i << ": "
                    << testing::PrintToString(log[i]);
      return out;
    }
    const RegisterWrite write{log[i].value, log[i + value_offset].value};
    const std::vector<PortAccess> expected = opl_write_sequence(base, write.reg, write.value);
    for (size_t k = 0; k < expected.size(); ++k) {
      const PortAccess *got = i + k < log.size() ? &log[i + k] : nullptr;
      // Delay reads may answer anything; only their port counts.
      const bool same = got && got->is_write == expected[k].is_write &&
                        got->port == expected[k].port &&
                        (!got->is_write || got->value == expected[k].value);
      if (!same) {
        ADD_FAILURE() << "register write " << out.size() << " breaks the protocol at access "
                      << i + k << ": expected " << testing::PrintToString(expected[k]) << ", got "
                      << (got ? testing::PrintToString(*got) : "nothing");
        // ADD_FAILURE does not stop the test, so the caller still receives the writes decoded up
        // to here.
        return out;
      }
    }
    out.push_back(write);
    i += expected.size();
  }
  return out;
}

std::vector<uint8_t> bytes_written_to(const std::vector<PortAccess> &log, uint16_t port) {
  std::vector<uint8_t> out;
  for (const PortAccess &a : log)
    if (a.is_write && a.port == port) out.push_back(a.value);
  return out;
}

// One register write adds 41 at either kind of base.
size_t read_count(const std::vector<PortAccess> &log) {
  size_t n = 0;
  for (const PortAccess &a : log) n += a.is_write ? 0 : 1;
  return n;
}
