// I/O ports and the BIOS list of parallel ports.
#include "platform/platform.h"
#include "targets/dos/dos.h"

void port_out(uint16_t port, uint8_t value) { out_byte(port, value); }

uint8_t port_in(uint16_t port) { return in_byte(port); }

// The words at 0040:0008 (LPT1) and 0040:000A (LPT2).
uint16_t bios_lpt_base(int16_t index) {
  if (index < 0 || index > 1) return 0;
  return read_far_word(0x0040, static_cast<uint16_t>(0x0008 + 2 * index));
}
