// The hosted program: its version if asked, else picks the target from the
// command line, installs its platform and enters the game.
#include <cstring>

#include "targets/desktop/desktop_main.h"
#include "targets/headless/headless_main.h"
#include "targets/headless/verify_main.h"
#include "targets/host/command_line/version.h"

int main(int argc, char **argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      print_version();
      return 0;
    }
  }
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--verify") == 0) return verify_main(argc, argv);
  }
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--headless") == 0) return headless_main(argc, argv);
  }
  return desktop_main(argc, argv);
}
