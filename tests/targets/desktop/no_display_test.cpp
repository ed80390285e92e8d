// Started where no window system answers, the desktop target says so and
// ends, instead of playing on where nobody can see it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/process.h"

namespace fs = std::filesystem;

TEST(NoDisplay, TheGameSaysItCannotOpenAWindowAndEnds) {
  const fs::path dir =
      fs::temp_directory_path() / ("krambolo-no-display-" + std::to_string(getpid()));
  fs::create_directories(dir);
  // Leak checking would count what SDL keeps of its failed start.
  const char *asan = std::getenv("ASAN_OPTIONS");
  // A display and a Wayland socket that no server holds.
  const pid_t game = spawn({KRAMBOLO_BINARY, "--scale", "1"},
                           {"DISPLAY=:32761", "WAYLAND_DISPLAY=krambolo-test-no-such-socket",
                            "SDL_AUDIODRIVER=dummy", "XDG_DATA_HOME=" + (dir / "data").string(),
                            std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":detect_leaks=0"},
                           dir.string(), (dir / "stderr.txt").string());
  EXPECT_EQ(wait_exit(game, 20000), 5) << "no window has a code of its own";
  EXPECT_NE(read_text(dir / "stderr.txt").find("krambolo: cannot open a window"), std::string::npos)
      << read_text(dir / "stderr.txt");
  fs::remove_all(dir);
}
