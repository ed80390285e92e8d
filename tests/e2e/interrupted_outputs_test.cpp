// A headless run ended by a signal takes its half-written outputs with it:
// each is a temporary file beside its name until the run ends, and tens or
// hundreds of megabytes of one were left behind for good.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/headless_run.h"
#include "support/process.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> names_in(const fs::path &dir) {
  std::vector<std::string> names;
  for (const auto &entry : fs::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  return names;
}

TEST(InterruptedOutputs, ASignalLeavesNoTemporaryFileBehind) {
  // SIGQUIT ends a run with a core dump, which would land in the folder.
  const rlimit no_core = {0, 0};
  ASSERT_EQ(setrlimit(RLIMIT_CORE, &no_core), 0);
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2}) {
    SCOPED_TRACE(strsignal(signal_number));
    TempFolder folder("krambolo-signal");
    const fs::path dir = folder.path();
    // Ten hours of the title screen with the Adlib card: the run is still
    // writing when the signal comes.
    const pid_t pid = spawn(
        {KRAMBOLO_BINARY, "--headless", "--keys", setup_keys(0, 1, 0), "--until", "36000000",
         "--wav", "game.wav", "--trace", "t.txt", "--ports", "p.txt", "--state", "state.json"},
        {}, dir.string(), "");
    const bool writing = wait_for(
        [&] {
          size_t temporaries = 0;
          for (const std::string &name : names_in(dir))
            temporaries += name.size() > 7 && name[name.size() - 7] == '.';
          return temporaries == 3;
        },
        60000);
    ASSERT_TRUE(writing) << "the outputs' temporary files never showed";
    ASSERT_EQ(kill(pid, signal_number), 0);
    EXPECT_EQ(wait_exit(pid, 60000), 200) << "the run did not end by the signal";
    EXPECT_EQ(names_in(dir), std::vector<std::string>{});
  }
}

}  // namespace
