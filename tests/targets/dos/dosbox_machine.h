// DOSBox (Debian's dosbox) running KRAMBOLO.COM under an X server of the
// test's own: a fresh drive C with the program and a batch file that runs it
// and records each errorlevel, the machine of data/dosbox.conf with the
// test's own settings (captures into a folder of the test), and a key map
// that puts DOSBox's screenshot and raw capture commands on plain keys. Keys
// arrive through xdotool, as from a keyboard.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "support/png_picture.h"
#include "support/temp_folder.h"

struct DosBoxOptions {
  int runs = 1;         // how often RUN.BAT starts the program
  int cycles = 0;       // fixed cycles; 0 for the machine's own (a 486)
  std::string program;  // the .COM to run; KRAMBOLO_COM by default
  // A probe run before and after the first run (the tests' TICKS.COM,
  // which puts the BIOS's tick count into TICKA.DAT and TICKB.DAT and marks
  // the moment on the OPL chip); empty for none. RUN.BAT waits for a key
  // before the first probe and after the second.
  std::string tick_probe;
  // Drive A: a floppy image (imgmount) or a folder mounted as a floppy;
  // with either, the program runs from A: (RUN.BAT stays on C:).
  std::string floppy_image;
  std::string floppy_folder;
};

class DosBoxMachine {
 public:
  // The bound of every wait: far beyond what DOSBox takes on a loaded
  // machine, so that reaching it means the state never came.
  static constexpr int LongWaitMs = 120000;

  DosBoxMachine(const std::string &display, const DosBoxOptions &options = {});
  ~DosBoxMachine();
  DosBoxMachine(const DosBoxMachine &) = delete;
  DosBoxMachine &operator=(const DosBoxMachine &) = delete;

  // Starts DOSBox and waits for its window; false if none came (or DOSBox
  // ended first: its log says why).
  bool start();

  // xdotool key names, one after the other with a pause after each.
  void keys(const std::string &names, int pause_ms = 150);

  // DOSBox's screenshot of the emulated 320x200 screen (an indexed PNG with
  // the DAC as its palette), once the file is complete; nothing on time-out.
  std::optional<Picture> screenshot();
  // Screenshots until one satisfies the test; nothing on time-out.
  std::optional<Picture> wait_for_picture(const std::function<bool(const Picture &)> &wanted,
                                          int timeout_ms = LongWaitMs);

  // Start or stop DOSBox's raw OPL capture (.dro) and raw MIDI capture (.mid).
  void toggle_opl_capture() { keys("F9"); }
  void toggle_midi_capture() { keys("F10"); }
  // The first capture file with this extension, once DOSBox has written it.
  std::optional<std::filesystem::path> capture(const std::string &extension,
                                               int timeout_ms = LongWaitMs) const;

  // The errorlevel the program left in run n (from 1), once the batch file
  // has recorded it; -1 on time-out.
  int exit_code(int run, int timeout_ms = LongWaitMs) const;
  // What the program printed in run n (from 1), once exit_code(n) has told
  // that it ended.
  std::string output(int run) const;
  // Waits for DOSBox itself to end (the batch file's last line exits it).
  bool finished(int timeout_ms = LongWaitMs);

  // Drive C's folder on the host: what the program finds there may be put
  // in before start().
  const std::filesystem::path &drive() const { return drive_; }
  // A file on drive C, found without regard to case (DOS names are upper case).
  std::optional<std::filesystem::path> drive_file(const std::string &name) const;
  std::string log() const;
  // The DOSBox process, while it runs.
  pid_t pid() const { return pid_; }

 private:
  // Whether DOSBox still runs (and reaps it once it has ended).
  bool running();

  std::string display_;
  DosBoxOptions options_;
  TempFolder folder_;
  std::filesystem::path dir_;
  std::filesystem::path drive_;
  pid_t pid_ = 0;
  std::string window_;
  std::set<std::filesystem::path> shots_seen_;
};

// The DAC entries the program writes; the others keep what the BIOS set.
bool program_writes_dac(int index);

// The written DAC entries of the two pictures, 6 bits each.
bool same_written_palette(const Picture &a, const Picture &b);
