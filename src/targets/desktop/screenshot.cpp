/*
 * Works out the folder for F12 pictures and writes one frame there as an indexed PNG. The folder
 * comes from the environment first, then from the user-dirs.dirs line, and a result that is not
 * absolute gives way to the data folder. Saving creates the folder, picks a name not yet taken and
 * hands the pixels and palette to write_indexed_png.
 */
#include "targets/desktop/screenshot.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <vector>

#include "targets/host/files/regular_file.h"
#include "targets/host/machine/host_platform.h"
#include "targets/host/outputs/png_shot.h"

namespace {

// "$HOME/Pictures" as user-dirs.dirs writes it.
std::string expand_home(std::string path) {
  const char *home = std::getenv("HOME");
  // With HOME=/home/me, "$HOME/Pictures" becomes "/home/me/Pictures". Without HOME the text keeps
  // its "$HOME", which is not absolute, so screenshot_folder falls back to the data folder.
  if (path.rfind("$HOME", 0) == 0 && home) path = home + path.substr(5);
  return path;
}

std::string pictures_from_user_dirs() {
  const char *config = std::getenv("XDG_CONFIG_HOME");
  const char *home = std::getenv("HOME");
  std::string file;
  if (config && config[0] == '/')
    file = std::string(config) + "/user-dirs.dirs";
  else if (home)
    file = std::string(home) + "/.config/user-dirs.dirs";
  // Read without blocking (a FIFO there would hold F12 up) and at most 64
  // KB, more than the file ever holds.
  std::vector<uint8_t> bytes;
  int error;
  read_regular_file(file, 1 << 16, bytes, error, Longer::Cut);
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  for (std::string line; std::getline(in, line);) {
    const std::string key = "XDG_PICTURES_DIR=\"";
    // An empty line fails the first test, so back() is not called on it.
    if (line.rfind(key, 0) != 0 || line.back() != '"') continue;
    return expand_home(line.substr(key.size(), line.size() - key.size() - 1));
  }
  return "";
}

}  // namespace

std::string screenshot_folder(const std::string &data_folder) {
  const char *env = std::getenv("XDG_PICTURES_DIR");
  std::string pictures = env ? expand_home(env) : pictures_from_user_dirs();
  if (!pictures.empty() && pictures[0] == '/') return pictures + "/krambolo";
  return data_folder;
}

std::string save_screenshot(const std::string &folder, const uint8_t *pixels,
                            const uint8_t (*dac)[3], std::string &error) {
  // Starts out as an error so that an empty folder name fails below; create_directories clears it
  // on success, also when the folder already exists.
  std::error_code made = std::make_error_code(std::errc::no_such_file_or_directory);
  if (!folder.empty()) std::filesystem::create_directories(folder, made);
  if (made) {
    error = "cannot make the folder " + folder + ": " + made.message();
    return "";
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
  std::string path;
  struct stat st;
  for (int n = 1;; ++n) {
    path = folder + "/krambolo-" + stamp;
    if (n > 1) path += '-' + std::to_string(n);
    path += ".png";
    // Any stat failure ends the search, not just a missing file; write_indexed_png then reports
    // what is wrong with the path.
    if (::stat(path.c_str(), &st) != 0) break;
  }
  if (!write_indexed_png(path, pixels, dac, error)) return "";
  return path;
}
