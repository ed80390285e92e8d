// --verify of a ten-minute game: the game of headless_bench.sh (Fast
// machine, OPL-2 music at the Adlib ports, a key every 230-250 ms), recorded
// once the way the desktop records, then verified by the program as a
// player would run it, a whole process each time.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/platform.h"
#include "screens/program_flow.h"
#include "targets/headless/headless_options.h"
#include "targets/headless/headless_platform.h"
#include "targets/host/layers/recording_platform.h"
#include "targets/host/session_files/session_record.h"
#include "targets/host/session_files/session_replay.h"

namespace {

// The piece swings n columns left, 2n right and n left again, with a
// rotation every up-th key (as in headless_bench.sh, where the same pieces
// keep the game going past ten minutes); then the quit.
std::string ten_minute_keys() {
  std::string keys = "100:Enter 200:Down 300:Enter 400:y 1000:Space";
  const auto swing = [&keys](int from, int to, int n, int step, int up) {
    for (int t = from, i = 0; t < to; t += step, ++i) {
      const int p = i % (4 * n);
      const char *key = p < n || p >= 3 * n ? "Left" : "Right";
      if (up > 0 && i % up == 0) key = "Up";
      keys += " " + std::to_string(t) + ":" + key;
    }
  };
  swing(1300, 553100, 7, 230, 7);
  swing(553100, 600000, 6, 250, 5);
  return keys + " 600000:q 600100:y";
}

// The session recorded in a process of its own, which ends as the game does.
bool record(const std::string &path) {
  const pid_t pid = fork();
  if (pid == 0) {
    std::string program = "krambolo", option = "--keys", keys = ten_minute_keys();
    std::string until = "--until", limit = "700000";
    char *args[] = {program.data(), option.data(), keys.data(), until.data(), limit.data()};
    static HeadlessOptions options;
    std::string error;
    if (parse_headless_options(5, args, options, error) != ParseOutcome::Run) _exit(101);
    static SessionRecord session;
    if (!session.open(path, options.pc, session::Recorder::Headless, error)) _exit(102);
    auto *machine = new HeadlessPlatform(options);
    install_host_platform(new RecordingPlatform(*machine, session));
    exit_program(run_game());
  }
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int verify(const std::string &path) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    execl(KRAMBOLO_BINARY, "krambolo", "--verify", path.c_str(), static_cast<char *>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_VerifyTenMinutes(benchmark::State &state) {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("krambolo-verify-" + std::to_string(getpid())))
          .string();
  if (!record(path)) {
    state.SkipWithError("the ten-minute game could not be recorded");
    return;
  }
  SessionReplay recorded;
  std::string error;
  if (!recorded.load(path, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  state.counters["file_kB"] = static_cast<double>(std::filesystem::file_size(path)) / 1000;
  state.counters["play_s"] = static_cast<double>(recorded.session_ms()) / 1000;
  for (auto _ : state) {
    if (verify(path) != 0) {
      state.SkipWithError("the recording was not verified");
      break;
    }
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_VerifyTenMinutes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
