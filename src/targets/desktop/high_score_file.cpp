/*
 * Settles once, in the constructor, which file holds the high-score record: the chosen file, the
 * data folder's, or the current directory's. Reads and writes then follow that path. Only the
 * data-folder case also looks at the record in the current directory, and saves never go back
 * there.
 */
#include "targets/desktop/high_score_file.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "screens/high_score.h"
#include "targets/host/files/record_file.h"

std::string desktop_data_folder(const char *xdg_data_home, const char *home) {
  // The XDG base directory rules ignore a relative value.
  if (xdg_data_home && xdg_data_home[0] == '/') return std::string(xdg_data_home) + "/krambolo";
  if (home && home[0] != '\0') return std::string(home) + "/.local/share/krambolo";
  return "";
}

HighScoreFile::HighScoreFile(const std::string &chosen, const std::string &data_folder,
                             const volatile std::sig_atomic_t *stop)
    : stop_(stop) {
  if (!chosen.empty()) {
    path_ = chosen;
  } else if (!data_folder.empty()) {
    folder_ = data_folder;
    path_ = data_folder + "/" + HighScoreFileName;
    legacy_ = true;
  } else {
    path_ = HighScoreFileName;
  }
}

bool HighScoreFile::read(void *buffer, uint16_t count) const {
  if (!legacy_) return read_record_file(path_, buffer, count);
  // The better of the two records, so that one an older version left in the
  // current directory is never shadowed by a lower one in the data folder.
  std::vector<uint8_t> mine(count), old(count);
  // Both scratch copies start from the caller's bytes, and the buffer itself changes only once a
  // record has been picked.
  std::memcpy(mine.data(), buffer, count);
  std::memcpy(old.data(), buffer, count);
  const bool have_mine = read_record_file(path_, mine.data(), count);
  const bool have_old = read_record_file(HighScoreFileName, old.data(), count);
  // A tie keeps the data folder's record: 500 against 500 stays, 600 in the current directory
  // wins. With no record in the data folder, the old one is taken whatever its score.
  const bool take_old = have_old && (!have_mine || record_score_of(old.data(), count) >
                                                       record_score_of(mine.data(), count));
  if (!have_mine && !take_old) return false;
  std::memcpy(buffer, take_old ? old.data() : mine.data(), count);
  return true;
}

void HighScoreFile::write(const void *buffer, uint16_t count) const {
  std::error_code made;
  // A folder that already exists is no error here, so this can run before each save.
  if (!folder_.empty()) std::filesystem::create_directories(folder_, made);
  if (made) {
    std::fprintf(stderr, "krambolo: cannot make %s for the high score: %s\n", folder_.c_str(),
                 made.message().c_str());
    return;
  }
  LockWait wait;
  wait.stop = stop_;
  tell_record_save(path_, save_record_file(path_, buffer, count, wait));
}
