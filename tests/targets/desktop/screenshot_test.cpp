// Where F12 puts its pictures, and what it writes there.
#include "targets/desktop/screenshot.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/png_picture.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// The environment of the folder rules, put back after each test.
class ScreenshotFolder : public testing::Test {
 protected:
  void SetUp() override {
    // Each variable is saved with whether it was set at all, so TearDown can tell an empty value,
    // which it sets again, from an absent one, which it unsets.
    for (const char *name : {"XDG_PICTURES_DIR", "XDG_CONFIG_HOME", "HOME"}) {
      const char *v = getenv(name);
      saved_.push_back({name, v ? v : "", v != nullptr});
    }
    unsetenv("XDG_PICTURES_DIR");
    // Both paths lie in the temp folder and start out missing, so the user's own user-dirs.dirs
    // cannot decide a result.
    setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    setenv("HOME", (dir_ / "home").c_str(), 1);
  }
  void TearDown() override {
    for (const Saved &s : saved_) {
      if (s.set)
        setenv(s.name, s.value.c_str(), 1);
      else
        unsetenv(s.name);
    }
  }
  struct Saved {
    const char *name;
    std::string value;
    bool set;
  };
  std::vector<Saved> saved_;
  TempFolder temp_{"krambolo-shots"};
  // Must stay below temp_: members are initialised in the order they are declared, and this one
  // reads temp_.
  const fs::path dir_ = temp_.path();
};

TEST_F(ScreenshotFolder, TheEnvironmentFirstThenUserDirsThenTheDataFolder) {
  // The fallback comes back unchanged, while a pictures folder gets a krambolo subfolder.
  EXPECT_EQ(screenshot_folder("/data/krambolo"), "/data/krambolo");
  fs::create_directories(dir_ / "config");
  // The stream is a temporary, closed at the end of this statement, so the text is on disk before
  // the next lookup.
  std::ofstream(dir_ / "config/user-dirs.dirs")
      << "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
         "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  EXPECT_EQ(screenshot_folder("/data/krambolo"), (dir_ / "home/Bilder/krambolo").string());
  setenv("XDG_PICTURES_DIR", "/pics", 1);
  EXPECT_EQ(screenshot_folder("/data/krambolo"), "/pics/krambolo");
  // A relative value leads to the data folder, not back to user-dirs.dirs, which still names
  // Bilder here.
  setenv("XDG_PICTURES_DIR", "relative", 1);
  EXPECT_EQ(screenshot_folder("/data/krambolo"), "/data/krambolo");
}

// A FIFO in the place of user-dirs.dirs is no list of folders: F12 does not
// wait for a writer that never comes.
TEST_F(ScreenshotFolder, AUserDirsThatIsNoFileIsPassedOver) {
  fs::create_directories(dir_ / "config");
  ASSERT_EQ(mkfifo((dir_ / "config/user-dirs.dirs").c_str(), 0644), 0);
  EXPECT_EQ(screenshot_folder("/data/krambolo"), "/data/krambolo");
}

TEST_F(ScreenshotFolder, PicturesOfOneSecondGetNamesOfTheirOwn) {
  uint8_t pixels[320 * 200] = {};
  uint8_t dac[256][3] = {};
  pixels[5] = 9;
  // 63 is the top of a 6-bit DAC component and must widen to 255, hence 0xFF0000 below.
  dac[9][0] = 63;
  std::string error;
  // Nothing has made a/b before this call.
  const std::string first = save_screenshot((dir_ / "a/b").string(), pixels, dac, error);
  const std::string second = save_screenshot((dir_ / "a/b").string(), pixels, dac, error);
  ASSERT_FALSE(first.empty()) << error;
  ASSERT_FALSE(second.empty()) << error;
  EXPECT_NE(first, second);
  const Picture p = read_png(first);
  EXPECT_EQ(p.at(5, 0), 9);
  EXPECT_EQ(p.rgb(9), 0xFF0000u);
}

}  // namespace
