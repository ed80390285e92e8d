// A machine that a recorded session can be played on or recorded from: the
// headless, the desktop and the page's platform. The layers that record and
// replay a session (recording_platform.h, replaying_platform.h) wrap it and
// reach it only through this interface, so the machine itself knows nothing
// of sessions.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "targets/host/machine/exit_codes.h"
#include "targets/host/machine/host_platform.h"

class SessionMachine : public HostPlatform {
 public:
  // Milliseconds since the program started, on this machine's clock.
  virtual uint64_t session_ms() const = 0;

  // A read (of the clock, the keyboard or a file) that a layer above answers
  // itself: read_begins() first, as every call begins (a run may end there),
  // then the answer. The machine does what the read would do to it (the
  // virtual clock keeps pace with the answer, a window waits for its moment
  // in real time, the outputs show it), but the answer is the layer's: the
  // machine's own clock, keys and files are not read.
  virtual void read_begins() = 0;
  // A call that a layer above takes in the machine's place without reading
  // (a replay leaves the machine's files as they are): what every call does
  // as it begins (a run may end there), and nothing else.
  virtual void call_begins() = 0;
  virtual void answered_ticks(uint32_t ticks) = 0;
  virtual void answered_key_ready(uint16_t ready) = 0;
  // A key that the session read at at_ms.
  virtual void answered_key(KeyCode key, uint64_t at_ms) = 0;

  // Told how the run ends: from outside (a signal, the window closed), in
  // the call in progress; and however it ends (the program's own exit, the
  // end of a headless run's time), what it reports as its length and its
  // say in how the run ended: as a replay, whether it went another way than
  // the recorded session (told then with its line); as a verification, its
  // verdict too.
  class EndWatcher {
   public:
    virtual void breaking() {}
    virtual uint64_t session_ms_at_end(uint64_t own_ms) { return own_ms; }
    virtual void at_end(RunEnd &) {}

   protected:
    ~EndWatcher() = default;
  };
  void watch_end(EndWatcher *watcher) { end_watcher_ = watcher; }

 protected:
  // Ends the run from outside, the way the game ends it (break_program).
  [[noreturn]] void break_from_outside() {
    if (end_watcher_) end_watcher_->breaking();
    break_program();
  }
  uint64_t reported_session_ms(uint64_t own_ms) const {
    return end_watcher_ ? end_watcher_->session_ms_at_end(own_ms) : own_ms;
  }
  // The code the process exits with, once the run's outputs are written.
  int exit_code_at_end(int ended_with, bool outputs_written) const {
    RunEnd end{ended_with, false, outputs_written};
    if (end_watcher_) end_watcher_->at_end(end);
    return exit_code_of(end);
  }

 private:
  EndWatcher *end_watcher_ = nullptr;
};
