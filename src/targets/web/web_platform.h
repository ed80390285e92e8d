// The machine interface in a web page: the screen in the module's memory,
// drawn by the page when it changed; the retrace, the clock and the waits
// against the page's clock; keys from the page's keyboard buffer; the Adlib
// card, the MPU-401 and the Sound Blaster of the virtual PC, whose events go
// to the page's sound in batches; no parallel port, so the setup menu offers
// what a PC without one has (a recording played back has the devices and
// ports of the PC it names, as on the desktop); the record in the page's
// storage, and a running game's beaten score for a page that is left. A
// machine a session can be recorded from (and played on), as the desktop's
// and the headless runner's are.
#pragma once

#include <cstdint>

#include "targets/host/layers/session_machine.h"
#include "targets/host/machine/real_time_clock.h"
#include "targets/host/machine/vga_screen.h"
#include "targets/web/page.h"
#include "targets/web/sound_batch.h"
#include "virtual_pc/virtual_pc.h"

// Every device but the parallel ports: the machine a recording names.
inline const VirtualPcConfig WebMachineConfig{};

class WebPlatform : public SessionMachine {
 public:
  // pc: the virtual PC's devices and parallel ports.
  explicit WebPlatform(const VirtualPcConfig &pc = WebMachineConfig) : pc_(pc, sound_) {}

  VgaScreen &screen() override { return screen_; }

  void set_video_mode(uint8_t mode) override;
  void wait_retrace() override;
  void start_tick_clock() override;
  void stop_tick_clock() override;
  uint32_t read_ticks() override;
  uint16_t key_ready() override;
  KeyCode read_key() override;
  void idle() override;
  void port_out(uint16_t port, uint8_t value) override;
  uint8_t port_in(uint16_t port) override;
  uint16_t bios_lpt_base(int16_t index) override;
  bool read_whole_file(const char *name, void *buffer, uint16_t count) override;
  void write_whole_file(const char *name, const void *buffer, uint16_t count) override;
  [[noreturn]] void exit_program(uint8_t code) override;

  // Milliseconds since the program started, as a recording counts them.
  uint64_t session_ms() const override;
  // No call of the page's ends a run, so a read a layer answers does
  // nothing first; an answer waits for its moment on the page's clock.
  void read_begins() override {}
  void call_begins() override {}
  void answered_ticks(uint32_t ticks) override;
  void answered_key_ready(uint16_t) override {}
  void answered_key(KeyCode key, uint64_t at_ms) override;

 private:
  uint64_t page_us() const;
  uint32_t current_ticks();
  double next_tick_us() const;
  void show_screen();
  void before_wait();

  SoundBatch sound_;
  VirtualPc pc_;
  double start_us_ = page_now_us();
  VgaScreen screen_;
  // What the page shows: the picture it was last handed, and that picture
  // in the canvas's colours (RGBA bytes).
  VgaScreen shown_;
  bool shown_once_ = false;
  uint32_t shown_rgba_[ScreenBytes] = {};
  // The millisecond clock, as the desktop keeps it, on the page's whole
  // microseconds.
  RealTimeClock tick_clock_;
};
