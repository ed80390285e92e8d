// Where the desktop keeps the high-score record: in the user's data folder
// ($XDG_DATA_HOME/krambolo, by default ~/.local/share/krambolo), made on the
// first save, or in a file of the player's choice (--high-score). A record
// that an older version kept in the current directory counts as long as it
// is the better one: the game shows the higher of the two, and a score that
// beats it goes to the data folder.
#pragma once

#include <csignal>
#include <cstdint>
#include <string>

// $XDG_DATA_HOME/krambolo, else $HOME/.local/share/krambolo; empty when
// neither is set (the record then stays in the current directory).
std::string desktop_data_folder(const char *xdg_data_home, const char *home);

class HighScoreFile {
 public:
  // chosen: the --high-score file, or empty for the data folder's. stop:
  // the flag a signal sets, which ends a save's wait for the folder's lock.
  HighScoreFile(const std::string &chosen, const std::string &data_folder,
                const volatile std::sig_atomic_t *stop = nullptr);

  bool read(void *buffer, uint16_t count) const;
  // A failed save leaves the old record and says so in one line on stderr.
  void write(const void *buffer, uint16_t count) const;

 private:
  const volatile std::sig_atomic_t *stop_;
  std::string path_;     // where it is saved
  std::string folder_;   // made on the first save; empty for a chosen file
  bool legacy_ = false;  // the current directory's record counts too
};
