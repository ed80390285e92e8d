/*
 * Pulls one kind of reading out of a recorded session: each_event decodes the events in order and
 * hands them to a callback, which keeps the kind it wants. Decoding stops at the first result that
 * is not Whole.
 */
#include "support/session_view.h"

#include <variant>

#include "targets/host/session/session_codec.h"

namespace {

// Each event before the End, in order.
template <typename Each>
void each_event(const SessionReplay &session, Each each) {
  session::EventReader reader(session.events());
  session::Event event;
  while (reader.next(event) == session::EventReader::Whole) each(event);
}

}  // namespace

std::vector<uint32_t> clock_readings(const SessionReplay &session) {
  std::vector<uint32_t> readings;
  // One ClockSteps serves the whole walk, because each reading is worked out from the steps before
  // it.
  session::ClockSteps clock;
  each_event(session, [&](const session::Event &e) {
    if (const auto *t = std::get_if<session::Ticks>(&e))
      readings.push_back(clock.reading_after(*t));
  });
  return readings;
}

std::vector<uint16_t> keys_read(const SessionReplay &session) {
  std::vector<uint16_t> keys;
  each_event(session, [&](const session::Event &e) {
    if (const auto *k = std::get_if<session::Key>(&e)) keys.push_back(k->key);
  });
  return keys;
}
