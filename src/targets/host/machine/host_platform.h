// The hosted targets (headless, desktop) share one binary, so the machine
// interface of platform/platform.h forwards to whichever HostPlatform main()
// installed. This layer is ordinary hosted C++; the game core never sees it.
#pragma once

#include <stdint.h>

#include <string>

#include "platform/key_code.h"
#include "targets/host/machine/vga_screen.h"

// One frame of VGA mode 13h: 70.086 Hz.
inline constexpr uint64_t FramePeriodUs = 14268;

// A 6-bit DAC component spread over 0..255 as (c << 2) | (c >> 4), so that 63
// is full intensity.
inline uint8_t widen_dac_component(uint8_t c) {
  c &= 63;
  return static_cast<uint8_t>((c << 2) | (c >> 4));
}

// The DAC's entries as opaque 32-bit colours, each component widened, red at
// bit red_shift and blue at the other end: 16 gives ARGB words, 0 the R, G,
// B, A bytes of a little-endian word.
inline void dac_colours(const uint8_t (&dac)[DacEntries][3], uint32_t (&out)[DacEntries],
                        int red_shift) {
  for (int i = 0; i < DacEntries; ++i) {
    out[i] = 0xFF000000u | uint32_t{widen_dac_component(dac[i][0])} << red_shift |
             uint32_t{widen_dac_component(dac[i][1])} << 8 |
             uint32_t{widen_dac_component(dac[i][2])} << (16 - red_shift);
  }
}

class HostPlatform {
 public:
  virtual ~HostPlatform() = default;

  // The picture the game draws into: the machine's own; a layer around a
  // machine gives the machine's. The video calls write its pixels directly.
  virtual VgaScreen &screen() = 0;

  virtual void set_video_mode(uint8_t mode) = 0;
  virtual void wait_retrace() = 0;
  // A DAC write is a call of its own, for machines that end a run or count
  // writes there: the entry changes in screen() here, not before.
  virtual void write_dac(uint8_t index, uint8_t r, uint8_t g, uint8_t b) {
    screen().set_dac(index, r, g, b);
  }

  virtual void start_tick_clock() = 0;
  virtual void stop_tick_clock() = 0;
  virtual uint32_t read_ticks() = 0;

  virtual uint16_t key_ready() = 0;
  virtual KeyCode read_key() = 0;
  virtual void idle() = 0;

  virtual void port_out(uint16_t port, uint8_t value) = 0;
  virtual uint8_t port_in(uint16_t port) = 0;
  virtual uint16_t bios_lpt_base(int16_t index) = 0;

  // Whole-file access: where the record is kept is the machine's.
  virtual bool read_whole_file(const char *name, void *buffer, uint16_t count) = 0;
  virtual void write_whole_file(const char *name, const void *buffer, uint16_t count) = 0;

  // The exit code as a byte (exit_byte).
  [[noreturn]] virtual void exit_program(uint8_t code) = 0;
};

// A new run on the platform, the top of its layers: every call of the
// machine interface goes to it.
void install_host_platform(HostPlatform *platform);

// The picture the run ends with (end_picture.h), remembered as the
// installed platform's calls return: at each frame, at a key found waiting
// and at a key read. Kept once wanted (a recording's end, an end shot);
// until then it is the screen as it stands.
void keep_end_picture();
const VgaScreen &end_picture();

HostPlatform &host_platform();
