// A platform around another one: every call goes down to the machine under
// it, which also holds the picture. A layer overrides what it adds; each
// call of the machine interface but the exit first passes passing(), which
// counts it: a session ended from outside is kept (and replayed) as the
// n-th call since the last event.
#pragma once

#include "targets/host/layers/session_machine.h"

class PlatformLayer : public HostPlatform {
 public:
  explicit PlatformLayer(SessionMachine &machine) : machine_(machine) {}

  // The machine's picture: a layer holds none of its own.
  VgaScreen &screen() override { return machine_.screen(); }

  void set_video_mode(uint8_t mode) override {
    passing();
    machine_.set_video_mode(mode);
  }
  void wait_retrace() override {
    passing();
    machine_.wait_retrace();
  }
  void write_dac(uint8_t index, uint8_t r, uint8_t g, uint8_t b) override {
    passing();
    machine_.write_dac(index, r, g, b);
  }
  void start_tick_clock() override {
    passing();
    machine_.start_tick_clock();
  }
  void stop_tick_clock() override {
    passing();
    machine_.stop_tick_clock();
  }
  uint32_t read_ticks() override {
    passing();
    return machine_.read_ticks();
  }
  uint16_t key_ready() override {
    passing();
    return machine_.key_ready();
  }
  KeyCode read_key() override {
    passing();
    return machine_.read_key();
  }
  void idle() override {
    passing();
    machine_.idle();
  }
  void port_out(uint16_t port, uint8_t value) override {
    passing();
    machine_.port_out(port, value);
  }
  // Neither kept in a recording nor answered by a replay: the machine's
  // virtual PC answers, on the machine's own clock. A replay gets the
  // recorded session's answers so only because no port value the core acts
  // on depends on time (virtual_pc/io_device.h); the parallel port list is
  // the header's.
  uint8_t port_in(uint16_t port) override {
    passing();
    return machine_.port_in(port);
  }
  uint16_t bios_lpt_base(int16_t index) override {
    passing();
    return machine_.bios_lpt_base(index);
  }
  bool read_whole_file(const char *name, void *buffer, uint16_t count) override {
    passing();
    return machine_.read_whole_file(name, buffer, count);
  }
  void write_whole_file(const char *name, const void *buffer, uint16_t count) override {
    passing();
    machine_.write_whole_file(name, buffer, count);
  }
  [[noreturn]] void exit_program(uint8_t code) override {
    machine_.exit_program(code);
    __builtin_unreachable();  // a [[noreturn]] virtual call does not count as one
  }

 protected:
  // At the start of every call (a layer's own overrides call it too): one
  // more call since the last event, then the layer's own test of it.
  void passing() { passed(++calls_); }
  virtual void passed(uint64_t calls) { (void)calls; }
  // An event went into the recording or came out of it: the count begins
  // again.
  void event_done() { calls_ = 0; }
  uint64_t calls() const { return calls_; }

  SessionMachine &machine_;

 private:
  uint64_t calls_ = 0;  // calls of the interface since the last event
};
