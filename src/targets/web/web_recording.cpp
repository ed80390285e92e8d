#include "targets/web/web_recording.h"

#include <string>

#include "screens/run_state.h"
#include "targets/host/state_json.h"
#include "targets/web/page.h"
#include "targets/web/web_machine.h"

WebRecording::WebRecording() { events_.reserve(1 << 16); }

void WebRecording::key_ready(uint16_t answer) {
  writer_.write(answer ? session::Event{session::KeyWaiting{}} : session::Event{session::NoKey{}});
}

void WebRecording::file_read(bool ok, const void *buffer, uint16_t count) {
  writer_.write(session::File{ok, {static_cast<const uint8_t *>(buffer), count}});
}

void WebRecording::finish(int exit_code, uint64_t session_ms, const VgaScreen &now) {
  const VgaScreen &picture = end_picture_.shown(now);
  const std::string json = state_json(exit_code, session_ms, run_state().high_score);
  writer_.write(session::End{static_cast<uint8_t>(exit_code),
                             session_ms,
                             {reinterpret_cast<const uint8_t *>(json.data()), json.size()},
                             {picture.pixels, session::PictureBytes},
                             {&picture.dac[0][0], session::DacBytes}});
  const auto header = session::header(WebMachineConfig);
  page_recording(header.data(), header.size(), events_.data(), events_.size());
}
