// Runs the real krambolo binary headless in a fresh directory of its own and
// reads back what it wrote: the state JSON, shots, the port log and the trace.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/json.h"
#include "support/png_picture.h"
#include "support/temp_folder.h"

struct PortWrite {
  uint64_t time_us;
  uint16_t port;
  uint8_t value;
};

class HeadlessRun {
 public:
  // A fresh, empty directory that becomes the program's current directory.
  HeadlessRun();
  HeadlessRun(const HeadlessRun &) = delete;
  HeadlessRun &operator=(const HeadlessRun &) = delete;

  const std::filesystem::path &dir() const { return dir_; }
  std::filesystem::path file(const std::string &name) const { return dir_ / name; }

  // An environment variable for the runs from now on.
  void set_env(const std::string &name, const std::string &value) { env_[name] = value; }
  // Runs the program's test build from now on (its switches: see
  // targets/host/machine/test_hooks.h).
  void use_test_build() { binary_ = KRAMBOLO_TEST_BUILD; }

  // Runs `krambolo --headless args...`; returns the exit code (-1 when it
  // died by a signal).
  int run(const std::vector<std::string> &args);
  // Runs `krambolo --verify args...` likewise.
  int verify(const std::vector<std::string> &args);
  // Runs with --state state.json added and parses the result.
  Json run_state(const std::vector<std::string> &args);

  // Runs the program as the unprivileged user "nobody" from now on, and gives
  // the directory to that user; for tests of permission bits, which do not
  // stop root. Only root can do this; the result tells whether it worked.
  bool run_as_nobody();
  // True when the last run could not start the program (exit 127): as nobody
  // the binary may lie in a folder that user cannot enter.
  bool could_not_start() const { return last_code_ == 127; }

  const std::string &err() const { return stderr_; }
  const std::string &out() const { return stdout_; }
  Json state() const;
  std::vector<PortWrite> ports() const;
  std::string read(const std::string &name) const;
  void write(const std::string &name, const std::string &bytes) const;

 private:
  TempFolder folder_;
  std::filesystem::path dir_;
  int run_program(const std::vector<std::string> &args);

  std::string stderr_, stdout_;
  std::map<std::string, std::string> env_;
  std::string binary_ = KRAMBOLO_BINARY;
  bool as_nobody_ = false;
  int last_code_ = 0;
};

// The key script that takes the setup menu to the title screen: machine
// speed and audio device chosen by how many Down presses each needs.
std::string setup_keys(int speed_downs, int audio_downs, int option_downs = -1);

// Audio None on the Fast machine; the game starts at about 1000 ms.
inline const std::string StartGame = "100:Enter 200:Enter 300:y 1000:Space";

// StartGame, then the first five pieces spread over the board and the
// sixth, one colour all over and so a square of its own, dropped in the
// middle. The sweeper takes it at its wrap at about 10.6 s: by 11000 ms the
// game has points and the new piece is still high up.
std::string scoring_keys();
