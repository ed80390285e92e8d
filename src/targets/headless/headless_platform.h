// The machine of the headless target: the screen in memory, a
// virtual clock in whole microseconds that only platform calls move, a
// scripted keyboard, and the virtual PC's sound devices. Same options, same
// output bytes: nothing here reads the real clock or the real world.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "targets/headless/headless_options.h"
#include "targets/headless/line_log.h"
#include "targets/headless/wav_stream.h"
#include "targets/host/files/output_file.h"
#include "targets/host/layers/session_machine.h"
#include "targets/host/machine/key_buffer.h"
#include "virtual_pc/virtual_pc.h"

class HeadlessPlatform : public SessionMachine {
 public:
  explicit HeadlessPlatform(HeadlessOptions options);
  ~HeadlessPlatform() override;
  HeadlessPlatform(const HeadlessPlatform &) = delete;
  HeadlessPlatform &operator=(const HeadlessPlatform &) = delete;

  VgaScreen &screen() override { return screen_; }
  void set_video_mode(uint8_t mode) override;
  void wait_retrace() override;
  void write_dac(uint8_t index, uint8_t r, uint8_t g, uint8_t b) override;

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

  uint64_t session_ms() const override { return now_us_ / 1000; }
  void read_begins() override;
  void call_begins() override { enter(); }
  void answered_ticks(uint32_t ticks) override;
  void answered_key_ready(uint16_t ready) override;
  void answered_key(KeyCode key, uint64_t at_ms) override;

 protected:
  // How the run ends once every output is written: the process exits with
  // the code. A harness that runs the program in its own process (a fuzzer,
  // a soak) leaves the run here instead; it must not return.
  [[noreturn]] virtual void finish(int exit_code);
  // A key typed now, for a harness that plays by looking at the game.
  void type_key(KeyCode key) { buffer_.push(key); }

 private:
  // Every platform call begins here: the run ends at the first call at or
  // after --until, and scripted keys whose time has come enter the buffer.
  void enter();
  // Virtual time keeps up with at_us (a recording's time, the next scripted
  // key's), and the run ends at --until if that lies at or beyond it.
  void keep_up_with(uint64_t at_us);
  // What every read of the clock or the keyboard does with its answer.
  void took_ticks(uint32_t ticks);
  void took_key_ready(uint16_t ready);
  void took_key(KeyCode key);
  void deliver_keys();
  // The first time at or after now when a poll of the kinds the last pass
  // made could answer differently: a key in the buffer or a new clock value
  // (now), the next millisecond, the next scripted key; or the end of the run.
  uint64_t next_change_us() const;
  void take_due_shots();
  void save_shot(const ShotRequest &shot, const VgaScreen &picture);
  uint32_t ticks_now() const;
  [[noreturn]] void end_run(int exit_code);
  // Every output written at the run's end; the code the process exits with.
  int write_outputs(int exit_code);
  // An output that could not be written: told after the run.
  void unwritten(const std::string &what, const std::string &file, const std::string &why);

  HeadlessOptions options_;
  VgaScreen screen_;
  uint64_t now_us_ = 0;

  // The millisecond clock.
  bool clock_running_ = false;
  uint64_t clock_start_us_ = 0;
  uint32_t clock_stopped_at_ = 0;

  // The keyboard.
  size_t next_key_ = 0;
  KeyBuffer buffer_;

  // Idle: a waiting loop's pass that only polled and got the same answers as
  // before (quiet) repeats exactly until something changes, so idle skips
  // whole passes of that length, landing where the loop would have been.
  bool quiet_pass_ = false;
  bool quiet_at_read_ = false;  // quiet_pass_ as the current read began
  bool pass_polls_ticks_ = false;
  bool pass_polls_keys_ = false;
  bool idle_seen_ = false;
  uint64_t pass_start_us_ = 0;
  uint32_t last_ticks_read_ = 0;

  // Shots: which timed ones are still to come; end: takes the picture the
  // program showed before it cleared the screen on its way out
  // (end_picture(), host_platform.h).
  std::vector<bool> shot_taken_;

  LineLog ports_;
  LineLog trace_;
  OutputFile wav_file_;
  std::unique_ptr<WavStream> wav_;
  std::unique_ptr<SoundEventSink> silence_;
  std::unique_ptr<VirtualPc> pc_;
  std::vector<std::string> unwritten_;
};
