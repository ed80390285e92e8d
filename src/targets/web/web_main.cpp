// The web target's program: the page's machine with the session's recorder
// over it, then the game. The game's waits return to the browser
// (ASYNCIFY), so main() runs to the program's end as it does on a PC.
#include "platform/platform.h"
#include "screens/program_flow.h"
#include "targets/host/layers/recording_platform.h"
#include "targets/web/recording_bounds.h"
#include "targets/web/web_platform.h"
#include "targets/web/web_recording.h"

int main() {
  static WebPlatform machine;
  static WebRecording recording(WebMachineConfig, page_recording_bounds);
  static RecordingPlatform recorder(machine, recording);
  install_host_platform(&recorder);
  exit_program(run_game());
}
