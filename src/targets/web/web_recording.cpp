#include "targets/web/web_recording.h"

#include <string>

#include "screens/run_state.h"
#include "targets/host/state_json.h"
#include "targets/web/page.h"
#include "targets/web/web_machine.h"

WebRecording::WebRecording() { events_.reserve(1 << 16); }

void WebRecording::finish(int exit_code, uint64_t session_ms, const VgaScreen &now) {
  const VgaScreen &picture = end_picture_.shown(now);
  const std::string json = state_json(exit_code, session_ms, run_state().high_score);
  answers_.end(exit_code, session_ms, {reinterpret_cast<const uint8_t *>(json.data()), json.size()},
               picture.pixels, picture.dac);
  const auto header = session::header(WebMachineConfig, session::Recorder::Page);
  page_recording(header.data(), header.size(), events_.data(), events_.size());
}
