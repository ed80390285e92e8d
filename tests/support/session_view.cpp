#include "support/session_view.h"

#include "targets/host/session_format.h"

namespace {

// Answers every read in order; take(code, session) sees each event first
// and may answer it itself (returning true).
template <typename Take>
void answer_all(SessionReplay &session, Take take) {
  uint8_t byte;
  uint64_t when;
  for (uint8_t code; (code = session.next_event()) != session::End;) {
    if (take(code, session)) continue;
    switch (code) {
      case session::Ticks:
        session.ticks();
        break;
      case session::Key:
        session.key(when);
        break;
      case session::File:
        session.file_read(&byte, 0);
        break;
      default:
        session.key_ready();
    }
  }
}

}  // namespace

std::vector<uint32_t> clock_readings(SessionReplay session) {
  std::vector<uint32_t> readings;
  answer_all(session, [&](uint8_t code, SessionReplay &s) {
    if (code != session::Ticks) return false;
    readings.push_back(s.ticks());
    return true;
  });
  return readings;
}

std::vector<uint16_t> keys_read(SessionReplay session) {
  std::vector<uint16_t> keys;
  answer_all(session, [&](uint8_t code, SessionReplay &s) {
    if (code != session::Key) return false;
    uint64_t when;
    keys.push_back(s.key(when));
    return true;
  });
  return keys;
}
