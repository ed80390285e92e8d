// Records a session while it runs (--record): every answer the machine under
// it gives the game goes into the recording, an ending from outside (a
// signal, the window closed) with the call it came in, and at the program's
// exit its end (the exit code, the state record and the last picture).
// Where the next answer would take the recording past its bounds, the
// recording ends there instead, whole, and the session goes on unrecorded;
// the player is told once, on stderr.
#pragma once

#include <cstdint>

#include "targets/host/layers/platform_layer.h"
#include "targets/host/session/session_writer.h"

class RecordingPlatform : public PlatformLayer, SessionMachine::EndWatcher {
 public:
  RecordingPlatform(SessionMachine &machine, SessionWriter &record);

  uint32_t read_ticks() override;
  uint16_t key_ready() override;
  KeyCode read_key() override;
  bool read_whole_file(const char *name, void *buffer, uint16_t count) override;
  // A recording that cannot be written whole ends the run with
  // ExitOutputNotWritten.
  [[noreturn]] void exit_program(uint8_t code) override;

 private:
  template <typename Read, typename Keep>
  auto record(Read read, Keep keep);
  void breaking() override;
  // The recording ends here, the session going on.
  void stop_at_bound();
  // The recording's end; false (and said) when it could not be written
  // whole.
  bool finish(int exit_code, session::Ending ending);

  SessionWriter &record_;
  bool recording_ = true;
  bool lost_ = false;  // the recording could not be written whole
};
