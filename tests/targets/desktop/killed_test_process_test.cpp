// A test process killed outright (SIGKILL, as CTest ends one at its time
// limit) leaves none of the servers it started running: its Xvfb and the
// game it showed there end with it, as they would after any ending.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// The field after the command name in /proc/PID/stat: "S" and the parent's
// pid; empty when the process is gone. The name may hold spaces or ")".
std::string state_after_name(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = stat.rfind(')');
  return close == std::string::npos ? "" : stat.substr(close + 2);
}

std::vector<pid_t> children_of(pid_t parent) {
  std::vector<pid_t> found;
  for (const auto &entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::istringstream fields(state_after_name(std::stoi(name)));
    char state;
    pid_t ppid = 0;
    if (fields >> state >> ppid && ppid == parent) found.push_back(std::stoi(name));
  }
  return found;
}

// Gone, or a zombie that its new parent has yet to reap.
bool ended(pid_t pid) {
  const std::string state = state_after_name(pid);
  return state.empty() || state[0] == 'Z';
}

}  // namespace

TEST(KilledTestProcess, LeavesNoServerRunning) {
  if (!have_tool("Xvfb") || !have_tool("xdotool")) GTEST_SKIP() << "no Xvfb or xdotool";
  TempFolder home("krambolo-killed");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  // The test process: an X server of its own and the game in a window on it.
  const pid_t test = fork();
  if (test == 0) {
    close(ready[0]);
    XvfbServer xvfb;
    if (xvfb.display().empty()) _exit(1);
    const pid_t game = spawn({KRAMBOLO_BINARY, "--mute", "--scale", "1"},
                             {"DISPLAY=" + xvfb.display(), "SDL_AUDIODRIVER=dummy",
                              "XDG_DATA_HOME=" + home.path().string()},
                             home.path().string(), (home.path() / "stderr.txt").string());
    if (window_of(xvfb.display(), game, 120000).empty()) _exit(2);
    if (write(ready[1], "r", 1) != 1) _exit(3);
    for (;;) pause();
  }
  close(ready[1]);
  char up = 0;
  const bool started = read(ready[0], &up, 1) == 1;
  close(ready[0]);
  const std::vector<pid_t> servers = children_of(test);
  kill(test, SIGKILL);
  int status = 0;
  waitpid(test, &status, 0);
  ASSERT_TRUE(started) << "the test process did not get its Xvfb and game up (exit "
                       << WEXITSTATUS(status) << ")\n"
                       << read_text(home.path() / "stderr.txt");
  ASSERT_EQ(servers.size(), 2u) << "Xvfb and the game";

  const bool all_ended = wait_for(
      [&] {
        for (pid_t p : servers)
          if (!ended(p)) return false;
        return true;
      },
      60000);
  for (pid_t p : servers) {
    EXPECT_TRUE(ended(p)) << "process " << p << " outlived the test: "
                          << read_text("/proc/" + std::to_string(p) + "/cmdline");
    if (!ended(p)) kill(p, SIGKILL);
  }
  EXPECT_TRUE(all_ended);
}
