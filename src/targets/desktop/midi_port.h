// MIDI bytes to a port of the ALSA sequencer (a hardware or software
// synthesiser outside the program), sent as they come.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

// ALSA prints its own diagnostics on stderr, several lines for one missing
// device (SDL's audio opens ALSA too); the program reports a failure itself,
// in one line.
void quiet_alsa_errors();

class MidiPort {
 public:
  // port: "client:port" or a client name, as aconnect shows them. Null with a
  // one-line reason when there is no sequencer or no such port.
  static std::unique_ptr<MidiPort> open(const std::string &port, std::string &error);
  ~MidiPort();
  MidiPort(const MidiPort &) = delete;
  MidiPort &operator=(const MidiPort &) = delete;

  void send(uint8_t byte);

 private:
  struct Impl;
  explicit MidiPort(Impl *impl) : impl_(impl) {}
  Impl *impl_;
};
