// The machine interface on a desktop: SDL2 window and keyboard, a monotonic
// millisecond clock, 70 Hz frame pacing, and the virtual PC's sound on the
// audio device. The game runs on the main thread and every wait of the game
// (retrace, pause, key) sleeps in the operating system while the window keeps
// presenting and answering events.
#pragma once

#include <csignal>
#include <cstdint>
#include <memory>

#include "targets/desktop/audio_output.h"
#include "targets/desktop/desktop_options.h"
#include "targets/desktop/gamepad.h"
#include "targets/desktop/high_score_file.h"
#include "targets/desktop/test_pad.h"
#include "targets/desktop/typematic.h"
#include "targets/desktop/video.h"
#include "targets/host/layers/session_machine.h"
#include "targets/host/machine/key_buffer.h"
#include "targets/host/machine/real_time_clock.h"
#include "virtual_pc/virtual_pc.h"

class DesktopPlatform : public SessionMachine {
 public:
  explicit DesktopPlatform(const DesktopOptions &options);
  ~DesktopPlatform() override;

  // Opens the window and the sound. False (with a reason) only when there is
  // no window to be had.
  bool start(std::string &error);
  // Closes the window and the audio device; idempotent.
  void shut_down();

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
  // The high-score record lives in the data folder (or the chosen file).
  bool read_whole_file(const char *name, void *buffer, uint16_t count) override;
  void write_whole_file(const char *name, const void *buffer, uint16_t count) override;
  [[noreturn]] void exit_program(uint8_t code) override;

  uint64_t session_ms() const override;
  // A replayed session's answers come when the recording had them, in real
  // time: the window goes on presenting and answering events meanwhile.
  void read_begins() override;
  void call_begins() override;
  void answered_ticks(uint32_t ticks) override;
  void answered_key_ready(uint16_t ready) override;
  void answered_key(KeyCode key, uint64_t at_ms) override;

 private:
  void handle_events();
  // F12: the frame on screen into the screenshot folder, a line on stderr.
  void take_screenshot();
  // Ends the run through the game's own way out once the window was closed or
  // a signal came; at most once.
  void check_break();
  // The connection to the X server broke, or another client destroyed the
  // window, inside whatever call of SDL's was talking to it (or at the
  // event of the window's end): a quit from outside from there, and no call
  // of SDL's video or events again, since each would wait on the dead
  // connection or fail on the window that is gone.
  enum class Lost { Connection, Window };
  [[noreturn]] void display_lost(Lost what);
  [[noreturn]] static void on_display_lost();
  // Returns only while the window is being closed on the way out.
  static void on_window_gone();
  // Sleeps until the deadline, answering events and presenting at each frame
  // start; returns early when a key comes in (if asked) or a break is due.
  void idle_until(uint64_t deadline_us, bool until_key);
  void present_due_frame();
  // Monotonic time, less every stall (targets/host/machine/real_time_clock.h).
  uint32_t current_ticks();
  // The start of the first frame after now_us.
  uint64_t next_frame_start_us(uint64_t now_us) const;
  // When the running tick clock next counts on.
  uint64_t next_tick_us() const;

  DesktopOptions options_;
  VgaScreen screen_;
  std::string data_folder_;
  HighScoreFile high_score_;
  Video video_;
  std::unique_ptr<AudioOutput> audio_;
  std::unique_ptr<VirtualPc> pc_;
  KeyBuffer keys_;
  Typematic typematic_;
  Gamepads gamepads_;
  TestPad test_pad_;

  uint64_t epoch_us_;
  uint64_t presented_frame_ = 0;  // frame number of the last frame start served
  RealTimeClock clock_;

  bool quit_requested_ = false;
  bool breaking_ = false;
  bool display_lost_ = false;
  bool report_first_frame_ = false;
  bool shut_down_ = false;
};

// Set from the handler of the ending signals (targets/host/files/ending_signals.h);
// the game thread acts on it.
extern volatile std::sig_atomic_t g_desktop_signal;
