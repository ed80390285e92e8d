// The virtual PC: an I/O bus that maps ports to small device models (Adlib
// card, OPL2LPT adapters, MPU-401, Sound Blaster DSP). Every unmapped port
// reads FFh and swallows writes. The device models answer port reads at once
// and hand what they decode to a SoundEventSink.
#pragma once

#include <cstdint>

#include "virtual_pc/sound_event.h"

struct VirtualPcConfig {
  bool adlib = true;
  bool mpu401 = true;
  bool sb = true;
  uint16_t lpt_base[2] = {0, 0};  // 0: no such parallel port
};

class VirtualPc {
 public:
  VirtualPc(const VirtualPcConfig &config, SoundEventSink &sink);
  ~VirtualPc();
  VirtualPc(const VirtualPc &) = delete;
  VirtualPc &operator=(const VirtualPc &) = delete;

  void out(uint64_t time_us, uint16_t port, uint8_t value);
  uint8_t in(uint64_t time_us, uint16_t port);
  // The BIOS data area's parallel port list.
  uint16_t lpt_base(int index) const;

 private:
  struct Devices;
  Devices *devices_;
};
