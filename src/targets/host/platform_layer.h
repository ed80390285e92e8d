// A platform around another one: every call goes down to the machine under
// it, which also holds the picture. A layer overrides what it adds.
#pragma once

#include "targets/host/session_machine.h"

class PlatformLayer : public HostPlatform {
 public:
  explicit PlatformLayer(SessionMachine &machine) : machine_(machine) {}

  HostPlatform &screen() override { return machine_.screen(); }

  void set_video_mode(uint8_t mode) override { machine_.set_video_mode(mode); }
  void wait_retrace() override { machine_.wait_retrace(); }
  void dac_written(uint8_t index) override { machine_.dac_written(index); }
  void start_tick_clock() override { machine_.start_tick_clock(); }
  void stop_tick_clock() override { machine_.stop_tick_clock(); }
  uint32_t read_ticks() override { return machine_.read_ticks(); }
  uint16_t key_ready() override { return machine_.key_ready(); }
  KeyCode read_key() override { return machine_.read_key(); }
  void idle() override { machine_.idle(); }
  void port_out(uint16_t port, uint8_t value) override { machine_.port_out(port, value); }
  uint8_t port_in(uint16_t port) override { return machine_.port_in(port); }
  uint16_t bios_lpt_base(int16_t index) override { return machine_.bios_lpt_base(index); }
  bool read_whole_file(const char *name, void *buffer, uint16_t count) override {
    return machine_.read_whole_file(name, buffer, count);
  }
  void write_whole_file(const char *name, const void *buffer, uint16_t count) override {
    machine_.write_whole_file(name, buffer, count);
  }
  [[noreturn]] void exit_program(int16_t code) override {
    machine_.exit_program(code);
    __builtin_unreachable();  // a [[noreturn]] virtual call does not count as one
  }

 protected:
  SessionMachine &machine_;
};
