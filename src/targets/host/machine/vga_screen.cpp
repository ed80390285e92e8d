#include "targets/host/machine/vga_screen.h"

#include <algorithm>
#include <cstring>

namespace {
// How many of [offset, offset + count) lie on the screen; 0 for an offset
// past its end, which is then never added to the pixels' address.
uint16_t inside(uint16_t offset, uint16_t count) {
  return offset >= ScreenBytes ? 0 : std::min<uint16_t>(count, ScreenBytes - offset);
}
}  // namespace

void VgaScreen::put(uint16_t offset, uint8_t colour) {
  if (offset < ScreenBytes) pixels[offset] = colour;
}

void VgaScreen::fill(uint16_t offset, uint16_t count, uint8_t colour) {
  const uint16_t n = inside(offset, count);
  if (n != 0) std::memset(pixels + offset, colour, n);
}

void VgaScreen::copy(uint16_t offset, const uint8_t *source, uint16_t count) {
  const uint16_t n = inside(offset, count);
  if (n != 0) std::memcpy(pixels + offset, source, n);
}

void VgaScreen::set_dac(uint8_t index, uint8_t r, uint8_t g, uint8_t b) {
  dac[index][0] = r & 63;
  dac[index][1] = g & 63;
  dac[index][2] = b & 63;
}
