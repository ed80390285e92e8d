// Plays a recorded session back (--replay): the recording answers every read
// of the clock, the keyboard and the files, in order, and the machine under
// it keeps pace with the answers; the machine's own files are left as they
// are. A session that was ended from outside ends so again in the same call.
// A whole replay reports the recorded session's length. At the first read
// the recording cannot answer (the game went another way than it did, or
// the recording holds no more), the replay stops at once with exit code 3;
// so does one that reaches the recording's end with another exit code, end
// state or last picture than the recording holds there (end_check.h).
// A replay ended from outside (a signal, the window closed) ends as the
// program ends any run so, with a line that says it was stopped. A
// recording that stopped at its bound while the session went on ends the
// run where it stopped, as a whole replay, with a line that says so.
#pragma once

#include <cstdint>
#include <string>

#include "targets/host/layers/platform_layer.h"
#include "targets/host/session/session_reader.h"

class ReplayingPlatform : public PlatformLayer, SessionMachine::EndWatcher {
 public:
  ReplayingPlatform(SessionMachine &machine, SessionReader &replay);

  uint32_t read_ticks() override;
  uint16_t key_ready() override;
  KeyCode read_key() override;
  bool read_whole_file(const char *name, void *buffer, uint16_t count) override;
  void write_whole_file(const char *name, const void *buffer, uint16_t count) override;
  // A program that ends before the recording did, or with another code,
  // went another way too.
  [[noreturn]] void exit_program(uint8_t code) override;

  // How the replay came out, once, as the run ends.
  enum class Ending {
    AsRecorded,  // the recorded session whole, to its end
    AtBound,     // the same, up to where the recording stopped at its bound
    Otherwise,   // another way than the recording (why says how)
    Stopped,     // ended from outside first
    Unfinished,  // stopped at the run's time limit on the recorded way
  };

 protected:
  // The line it ends with, if any, and its part in the run's end: a replay
  // that went another way says so.
  virtual void report(Ending ending, const std::string &why, RunEnd &end);
  const SessionReader &replay() const { return replay_; }

 private:
  void passed(uint64_t calls) override;
  template <typename Read>
  auto answer(Read read);
  void breaking() override { stopped_ = true; }
  uint64_t session_ms_at_end(uint64_t own_ms) override;
  void at_end(RunEnd &end) override;

  SessionReader &replay_;
  std::string why_otherwise_;  // what differed at the recording's end
  bool ended_otherwise_ = false;
  // The program ended at the recording's end with its code: the run reports
  // the recorded session's length, even where its end state or picture
  // then differs from the recording's.
  bool ended_as_recorded_ = false;
  // Ended from outside: from then on the recording no longer leads, and
  // nothing the program does on its way out is a divergence.
  bool stopped_ = false;
  bool at_bound_ = false;  // ended where the recording stopped at its bound
};
