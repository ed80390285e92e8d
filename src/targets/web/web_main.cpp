// The web target's program: the page's machine with the session's recorder
// over it, then the game; or, when the page hands it a recording to watch,
// the recorded machine with the replay over it. The game's waits return to
// the browser (ASYNCIFY), so main() runs to the program's end as it does on
// a PC.
#include <string>
#include <vector>

#include "platform/platform.h"
#include "screens/program_flow.h"
#include "targets/host/layers/recording_platform.h"
#include "targets/host/layers/replaying_platform.h"
#include "targets/host/session/recorded_session.h"
#include "targets/web/page.h"
#include "targets/web/recording_bounds.h"
#include "targets/web/web_platform.h"
#include "targets/web/web_recording.h"

namespace {

template <typename Bytes>
Bytes watched_part(WatchedPart part) {
  Bytes bytes(static_cast<size_t>(page_watched_size(part)), 0);
  if (!bytes.empty()) page_watched_copy(part, bytes.data());
  return bytes;
}

RecordedSession::Inflated watched_inflation() {
  switch (page_watched_inflated()) {
    case WatchedWhole:
      return RecordedSession::Inflated::Whole;
    case WatchedTooLong:
      return RecordedSession::Inflated::TooLong;
    default:
      return RecordedSession::Inflated::Damaged;
  }
}

// Returns only when the recording is refused.
void watch() {
  static RecordedSession recording;
  std::string error;
  {
    const auto file = watched_part<std::vector<uint8_t>>(WatchedFile);
    const auto name = watched_part<std::string>(WatchedName);
    if (!recording.load(file.data(), file.size(), watched_inflation(),
                        watched_part<std::vector<uint8_t>>(WatchedEvents), name, error)) {
      page_watch_refused(error.c_str());
      return;
    }
  }
  static WebPlatform machine(recording.pc());
  static ReplayingPlatform replay(machine, recording);
  install_host_platform(&replay);
  exit_program(run_game());
}

}  // namespace

int main() {
  if (page_watched_size(WatchedFile) >= 0) {
    watch();
    return 0;
  }
  static WebPlatform machine;
  static WebRecording recording(WebMachineConfig, page_recording_bounds);
  static RecordingPlatform recorder(machine, recording);
  install_host_platform(&recorder);
  exit_program(run_game());
}
