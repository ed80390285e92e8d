// A platform for in-process tests: the do-nothing machine's screen, a clock that the
// test moves, a key queue, and a recording I/O bus whose reads a test can
// answer. Every test program installs one before each test (see the
// environment in test_platform.cpp).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "targets/idle/idle_platform.h"

struct PortAccess {
  bool is_write;
  uint16_t port;
  uint8_t value;  // written, or answered
  bool operator==(const PortAccess &) const = default;
};

class TestPlatform : public IdlePlatform {
 public:
  // Port reads: the responder decides the answer; by default FFh (open bus).
  std::function<uint8_t(uint16_t port)> responder;
  std::vector<PortAccess> ports;
  uint16_t lpt[2] = {0, 0};

  // Clock: every read_ticks answers ticks, then adds ticks_step.
  uint32_t ticks = 0;
  uint32_t ticks_step = 0;
  int retraces = 0;
  int idles = 0;
  // Called at each wait_retrace, after the count is raised.
  std::function<void()> on_retrace;

  std::deque<KeyCode> keys;
  int video_mode = -1;
  int exit_code = -1;

  void set_video_mode(uint8_t mode) override { video_mode = mode; }
  void wait_retrace() override;
  void start_tick_clock() override { ticks = 0; }
  void stop_tick_clock() override {}
  uint32_t read_ticks() override;
  uint16_t key_ready() override { return keys.empty() ? 0 : 1; }
  KeyCode read_key() override;
  void idle() override { ++idles; }
  void port_out(uint16_t port, uint8_t value) override;
  uint8_t port_in(uint16_t port) override;
  uint16_t bios_lpt_base(int16_t index) override;
  [[noreturn]] void exit_program(uint8_t code) override;

  // The writes alone, in order.
  std::vector<PortAccess> writes() const;
  uint8_t pixel(int x, int y) const { return screen().pixel(x, y); }
};

// The platform installed for the current test; fresh for every test.
TestPlatform &test_platform();
