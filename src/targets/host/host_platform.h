// The hosted targets (headless, desktop) share one binary, so the machine
// interface of platform/platform.h forwards to whichever HostPlatform main()
// installed. This layer is ordinary hosted C++; the game core never sees it.
#pragma once

#include <stdint.h>

#include <string>

#include "platform/key_code.h"

// One frame of VGA mode 13h: 70.086 Hz.
inline constexpr uint64_t FramePeriodUs = 14268;

// A 6-bit DAC component spread over 0..255 as (c << 2) | (c >> 4), so that 63
// is full intensity.
inline uint8_t widen_dac_component(uint8_t c) {
  c &= 63;
  return static_cast<uint8_t>((c << 2) | (c >> 4));
}

class HostPlatform {
 public:
  virtual ~HostPlatform() = default;

  // The 320x200 surface and the 256 DAC entries (6-bit components) live here,
  // in plain memory, for every hosted target.
  uint8_t framebuffer[320 * 200] = {};
  uint8_t dac[256][3] = {};

  virtual void set_video_mode(uint8_t mode) = 0;
  virtual void wait_retrace() = 0;
  // Called after every DAC write, for targets that log or count them.
  virtual void dac_written(uint8_t /*index*/) {}

  virtual void start_tick_clock() = 0;
  virtual void stop_tick_clock() = 0;
  virtual uint32_t read_ticks() = 0;

  virtual uint16_t key_ready() = 0;
  virtual KeyCode read_key() = 0;
  virtual void idle() = 0;

  virtual void port_out(uint16_t port, uint8_t value) = 0;
  virtual uint8_t port_in(uint16_t port) = 0;
  virtual uint16_t bios_lpt_base(int16_t index) = 0;

  // Whole-file access; the default keeps the record (record_file.h) on the
  // host's file system, the name taken relative to the current directory.
  virtual bool read_whole_file(const char *name, void *buffer, uint16_t count);
  virtual void write_whole_file(const char *name, const void *buffer, uint16_t count);

  [[noreturn]] virtual void exit_program(int16_t code) = 0;

  // The platform whose framebuffer and DAC the game draws into: this one,
  // or for a layer around another platform, the one under it.
  virtual HostPlatform &screen() { return *this; }
};

void install_host_platform(HostPlatform *platform);

HostPlatform &host_platform();
