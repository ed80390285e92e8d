// The desktop target: options, window and sound, then the game on this thread.
#include "targets/desktop/desktop_main.h"

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "screens/program_flow.h"
#include "targets/desktop/desktop_options.h"
#include "targets/desktop/desktop_platform.h"
#include "targets/host/command_line/usage.h"
#include "targets/host/files/ending_signals.h"
#include "targets/host/layers/recording_platform.h"
#include "targets/host/layers/replaying_platform.h"
#include "targets/host/machine/exit_codes.h"
#include "targets/host/session_files/session_record.h"
#include "targets/host/session_files/session_replay.h"

namespace {

// Only a flag: the game thread notices it at its next platform call and ends
// the run the way the game ends it (the high score is saved, the machine put
// back).
void on_signal(int) { g_desktop_signal = 1; }

// The synopsis of the desktop command line: Usage up to the headless one.
void print_synopsis(std::FILE *to) { std::fwrite(Usage, 1, DesktopSynopsisLength, to); }

}  // namespace

int desktop_main(int argc, char **argv) {
  ParsedDesktopOptions parsed = parse_desktop_options(argc, argv);
  if (parsed.outcome == ParsedDesktopOptions::Help) {
    std::fputs(Usage, stdout);
    return 0;
  }
  if (parsed.outcome == ParsedDesktopOptions::Bad) {
    std::fprintf(stderr, "krambolo: %s\n", parsed.error.c_str());
    print_synopsis(stderr);
    return ExitBadUsage;
  }

  // A recording to replay is checked whole, a recording to make is opened,
  // before anything else happens. Static: they live until exit_program ends
  // the process.
  static SessionReplay replay;
  static SessionRecord record;
  std::string error;
  if (!parsed.options.replay.empty()) {
    if (!replay.load(parsed.options.replay, error)) {
      std::fprintf(stderr, "krambolo: %s\n", error.c_str());
      return ExitBadUsage;
    }
    parsed.options.pc.lpt_base[0] = replay.pc().lpt_base[0];
    parsed.options.pc.lpt_base[1] = replay.pc().lpt_base[1];
  }
  if (!parsed.options.record.empty()) {
    if (!record.open(parsed.options.record, parsed.options.pc, session::Recorder::Desktop, error)) {
      std::fprintf(stderr, "krambolo: cannot write %s: %s\n", parsed.options.record.c_str(),
                   error.c_str());
      return ExitBadUsage;
    }
  }

  struct sigaction action = {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  // Each ends the game as SIGTERM does: a game in progress is a confirmed
  // quit.
  for (int signal : EndingSignals) sigaction(signal, &action, nullptr);

  // Lives until exit_program ends the process.
  static std::unique_ptr<DesktopPlatform> platform;
  platform = std::make_unique<DesktopPlatform>(parsed.options);
  if (!platform->start(error)) {
    std::fprintf(stderr, "krambolo: cannot open a window: %s\n", error.c_str());
    return ExitNoWindow;
  }
  static std::unique_ptr<HostPlatform> layer;
  if (!parsed.options.replay.empty())
    layer = std::make_unique<ReplayingPlatform>(*platform, replay);
  else if (!parsed.options.record.empty())
    layer = std::make_unique<RecordingPlatform>(*platform, record);
  install_host_platform(layer ? layer.get() : platform.get());
  exit_program(run_game());
}
