// A folder of a test's own under the system's temporary folder, removed with
// everything in it when the object goes.
#pragma once

#include <filesystem>
#include <string>

class TempFolder {
 public:
  // Named "<prefix>-XXXXXX"; throws std::runtime_error if none can be made.
  explicit TempFolder(const std::string &prefix = "krambolo");
  ~TempFolder();
  TempFolder(const TempFolder &) = delete;
  TempFolder &operator=(const TempFolder &) = delete;

  const std::filesystem::path &path() const { return path_; }

 private:
  std::filesystem::path path_;
};
