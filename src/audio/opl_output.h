// An OPL-2 (YM3812) reached through its I/O base: an Adlib-compatible card at
// 388h, or an OPL2LPT adapter on a parallel port at any other base. Base 0
// means no chip: nothing is written at all.
#pragma once

#include <stdint.h>

#include "audio/drum_flags.h"

struct OplOutput {
  static constexpr uint16_t AdlibBase = 0x388;

  uint16_t base = 0;
  // A song stream carries (register, value) pairs; the register number waits
  // here until its value arrives.
  uint8_t latched_register = 0;
  uint8_t latch_full = 0;

  // Resets the chip left behind (if any), takes the base of the option
  // (1 LPT1, 2 LPT2, anything else 388h), resets it and writes the init table.
  void open(uint8_t option);
  // Reset, then rhythm mode off: every voice quiet.
  void silence();
  // Reset, then the init table again: ready for a new song.
  void reload();
  void write_stream_byte(uint8_t b);
  void hit_percussion(DrumFlags flags);

  // The BIOS list of parallel ports (index 0 LPT1, 1 LPT2); 0 for no port.
  static uint16_t lpt_base(int16_t index);
  static void write_register(uint16_t base, uint8_t reg, uint8_t value);
  static void reset_registers(uint16_t base);
  static void write_init_table(uint16_t base);
};
