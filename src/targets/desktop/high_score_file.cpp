#include "targets/desktop/high_score_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "screens/high_score.h"
#include "targets/host/record_file.h"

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
  struct stat st;
  if (legacy_ && ::stat(path_.c_str(), &st) != 0)
    return read_record_file(HighScoreFileName, buffer, count);
  return read_record_file(path_, buffer, count);
}

void HighScoreFile::write(const void *buffer, uint16_t count) const {
  std::error_code made;
  if (!folder_.empty()) std::filesystem::create_directories(folder_, made);
  if (made) {
    std::fprintf(stderr, "krambolo: cannot make %s for the high score: %s\n", folder_.c_str(),
                 made.message().c_str());
    return;
  }
  LockWait wait;
  wait.stop = stop_;
  save_record_file(path_, buffer, count, wait);
}
