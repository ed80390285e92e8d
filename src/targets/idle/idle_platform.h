// The do-nothing machine: a screen to draw into, and every other call does
// nothing, the clock stands at 0, no key ever comes and every port reads
// FFh. The target of tools, fuzzers and benchmarks that draw or run game
// rules without a machine, and the base of the machines that add only a
// part (the song renderer's clock and ports, the tests' recording platform).
#pragma once

#include <cstdlib>

#include "targets/host/files/record_file.h"
#include "targets/host/machine/host_platform.h"

class IdlePlatform : public HostPlatform {
 public:
  VgaScreen &screen() override { return screen_; }
  const VgaScreen &screen() const { return screen_; }

  void set_video_mode(uint8_t) override {}
  void wait_retrace() override {}
  void start_tick_clock() override {}
  void stop_tick_clock() override {}
  uint32_t read_ticks() override { return 0; }
  uint16_t key_ready() override { return 0; }
  KeyCode read_key() override { return 0; }
  void idle() override {}
  void port_out(uint16_t, uint8_t) override {}
  uint8_t port_in(uint16_t) override { return 0xFF; }
  uint16_t bios_lpt_base(int16_t) override { return 0; }
  // The record on the host's file system, the name taken relative to the
  // current directory.
  bool read_whole_file(const char *name, void *buffer, uint16_t count) override {
    return read_record_file(name, buffer, count);
  }
  void write_whole_file(const char *name, const void *buffer, uint16_t count) override {
    tell_record_save(name, save_record_file(name, buffer, count));
  }
  [[noreturn]] void exit_program(uint8_t code) override { std::exit(code); }

 private:
  VgaScreen screen_;
};
