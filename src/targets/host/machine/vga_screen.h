// The picture of a hosted machine: the mode 13h pixels and the DAC's 256
// entries of 6-bit components, in plain memory. The machine that shows it
// owns it; the machine interface's video calls land here, and every write is
// clipped to the screen, whatever offset and count it is given.
#pragma once

#include <cstdint>

#include "platform/platform.h"

struct VgaScreen {
  uint8_t pixels[ScreenBytes] = {};
  uint8_t dac[DacEntries][3] = {};

  uint8_t pixel(int x, int y) const { return pixels[y * ScreenWidth + x]; }

  void put(uint16_t offset, uint8_t colour);
  void fill(uint16_t offset, uint16_t count, uint8_t colour);
  void copy(uint16_t offset, const uint8_t *source, uint16_t count);
  // Components are kept to their low 6 bits, as a DAC keeps them.
  void set_dac(uint8_t index, uint8_t r, uint8_t g, uint8_t b);
};
