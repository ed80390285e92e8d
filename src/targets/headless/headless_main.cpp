#include "targets/headless/headless_main.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/platform.h"
#include "screens/program_flow.h"
#include "targets/headless/headless_options.h"
#include "targets/headless/headless_platform.h"
#include "targets/host/command_line/usage.h"
#include "targets/host/files/temporary_files.h"
#include "targets/host/layers/replaying_platform.h"
#include "targets/host/machine/exit_codes.h"
#include "targets/host/machine/test_hooks.h"
#include "targets/host/session_files/session_replay.h"

int headless_main(int argc, char **argv) {
  HeadlessOptions options;
  std::string error;
  switch (parse_headless_options(argc, argv, options, error)) {
    case ParseOutcome::Help:
      std::fputs(Usage, stdout);
      return 0;
    case ParseOutcome::Bad:
      std::fprintf(stderr,
                   "krambolo: %s\nusage: krambolo --headless [--keys \"T:KEY ...\"] [--until T] "
                   "[--shot T:FILE.png]... [--state FILE] ... (krambolo --help lists them all)\n",
                   error.c_str());
      return ExitBadUsage;
    case ParseOutcome::Run:
      break;
  }
  // Static or never freed: the run ends inside exit_program, and the
  // dispatch layer holds the pointers until then.
  static SessionReplay replay;
  const bool replaying = !options.replay_file.empty();
  if (replaying) {
    // Checked whole before anything is written.
    if (!replay.load(options.replay_file, error)) {
      std::fprintf(stderr, "krambolo: %s\n", error.c_str());
      return ExitBadUsage;
    }
    options.pc = replay.pc();
    // A replay's clock moves with the recording's readings alone.
    options.idle_moves_clock = false;
  }
  if (test_hook_idle_polls()) options.idle_moves_clock = false;
  // A run ended by a signal leaves no half-written output behind.
  remove_temporaries_on_signals();
  auto *machine = new HeadlessPlatform(std::move(options));
  if (replaying)
    install_host_platform(new ReplayingPlatform(*machine, replay));
  else
    install_host_platform(machine);
  exit_program(run_game());
}
