// The real program in a real window: an X server of its own (Xvfb) for each
// test program, SDL's dummy audio driver, key presses through xdotool, the
// window's picture read from the server. Every wait is for something the test
// can see (a window, a screen, a file, a line), bounded generously, so a
// slow or starved machine makes a test slower, not wrong. Skipped where
// those tools are missing.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/screen_reading.h"
#include "support/temp_folder.h"

// The screens a test takes the game to (XvfbDesktop::reach).
enum class Screen { SetupMenu, Title, Game, Pause, QuitDialog, GameOverMessage };

class XvfbDesktop : public testing::Test {
 protected:
  // Bounds of the waits: far beyond what a loaded machine or a sanitizer
  // build takes, so that reaching one means the state never came.
  static constexpr int WindowMs = 120000;
  static constexpr int ScreenMs = 90000;
  static constexpr int ExitMs = 60000;

  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  // Ends every game the test started and did not see end.
  void TearDown() override;

  std::vector<std::string> environment() const;
  // The X server the games of this test run on: the test program's, or the
  // test's own once use_own_server() started one (which the test may kill).
  const std::string &display() const;
  bool use_own_server();
  void kill_own_server();
  const std::filesystem::path &dir() const { return dir_; }
  // Where the desktop keeps the record with that environment.
  std::filesystem::path record_file() const { return dir_ / "data/krambolo/krambolo.hig"; }
  // What the games wrote to stderr.
  std::string err() const;

  // stdin from in_fd if given; the shipped program unless another is named.
  pid_t start_game(const std::vector<std::string> &options,
                   const std::vector<std::string> &extra_env = {}, int in_fd = -1,
                   const char *program = KRAMBOLO_BINARY);
  // The exit code of a game this test started (-1 when the bound passed).
  int wait_game(pid_t game, int timeout_ms = ExitMs);
  // The game's window, once it shows a picture; empty if none came.
  std::string window_of_game(pid_t game) const;

  void keys(const std::string &window, const std::string &names, int pause_ms = 100) const;
  // The window's picture as the 320x200 frame it shows at `scale`; empty if
  // none could be taken.
  Frame look(const std::string &window, int scale) const;
  bool wait_for_screen(const std::string &window, int scale,
                       const std::function<bool(const Frame &)> &shown,
                       int timeout_ms = ScreenMs) const;
  // What the window showed at the last look, in words: for the message of a
  // wait that came to its bound.
  std::string last_seen() const { return last_seen_; }

  // Empty on success, else what did not come. From the setup menu: Fast, no
  // sound, confirmed; Space at the title; the game's first screen.
  std::string start_playing(const std::string &window, int scale) const;
  // Then six pieces, each steered once it shows, until the sweep scores.
  std::string play_until_a_sweep_scores(const std::string &window, int scale) const;
  // At scale 1, from the setup menu: empty once the window shows the
  // screen, else what did not come. A game's screens come after a sweep
  // that scores.
  std::string reach(const std::string &window, Screen screen) const;

 private:
  static inline class XvfbServer *xvfb_ = nullptr;
  static inline std::string display_;
  static inline std::string why_not_;
  // After the scoring game, pieces dropped until the game is over.
  std::string drop_until_game_over(const std::string &window, int scale) const;

  std::unique_ptr<XvfbServer> own_server_;
  std::optional<TempFolder> folder_;
  std::filesystem::path dir_;
  std::vector<pid_t> games_;
  mutable std::string last_seen_;
};

// The screens, each as the headless target shows it.
bool shows_setup_menu(const Frame &frame);
bool shows_title(const Frame &frame);
bool shows_game(const Frame &frame);
bool shows_pause(const Frame &frame);
bool shows_quit_dialog(const Frame &frame);
bool shows_game_over(const Frame &frame);
