// The register settings an OPL-2 gets after every reset, before a song or a
// drum hit: the rhythm-mode voices (channels 6 to 8) and rhythm mode on.
#pragma once

#include <stdint.h>

struct OplRegisterPair {
  uint8_t reg;
  uint8_t value;
};

// 37 pairs, then a register byte FFh that ends the walk.
struct OplInitTable {
  OplRegisterPair pair[38];
};

extern const OplInitTable opl_init_table;
