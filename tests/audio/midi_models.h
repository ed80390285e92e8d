// Responsive MIDI devices as port-read responders: they watch the recorded
// writes and answer reads the way a working MPU-401 or Sound Blaster DSP does.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

struct Mpu401Model {
  uint16_t base = 0x330;
  // Bytes the device still holds from before a reset; they come out ahead of
  // the acknowledge.
  std::vector<uint8_t> stray;
  // Status reads that show "not ready" after every write.
  int busy_reads = 0;

  bool uart = false;
  std::deque<uint8_t> pending;
  uint8_t answer(uint16_t port);
  // Takes in the writes recorded since the last look. The models read the
  // platform's log, so tests must not clear it while a model is installed.
  void watch_writes();

 private:
  size_t seen_ = 0;
  int busy_left_ = 0;
};

struct DspModel {
  uint16_t base = 0x220;
  std::vector<uint8_t> stray;  // bytes read ahead of AAh after a reset
  int busy_reads = 0;          // write-status reads that show busy after every write

  std::deque<uint8_t> pending;
  uint8_t answer(uint16_t port);
  void watch_writes();

 private:
  size_t seen_ = 0;
  int busy_left_ = 0;
  bool reset_high_ = false;
};

// Installs a responder that lets each model answer the ports of its base and
// answers FFh (open bus) everywhere else.
void install_models(std::vector<Mpu401Model *> mpus, std::vector<DspModel *> dsps);
