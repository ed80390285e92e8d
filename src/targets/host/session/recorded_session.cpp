#include "targets/host/session/recorded_session.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>
#include <variant>

#include "targets/host/session/session_format.h"

namespace {

// The load's steps over the recording (its header, its stream, its events)
// each give what follows the recording's name in the line that refuses it,
// or nothing when what they check holds.
constexpr const char *NotOne = " is not a recorded session of krambolo";
constexpr const char *Cut = " is cut short or damaged";

// The machine the session was recorded on is the one it replays on.
std::string header_fault(const uint8_t *header, size_t size, VirtualPcConfig &pc,
                         session::Recorder &recorder) {
  switch (session::read_header(header, size, pc, recorder)) {
    case session::HeaderIs::Ours:
      return {};
    case session::HeaderIs::NotOne:
      return NotOne;
    case session::HeaderIs::AnotherBuild:
      return " was recorded by another build of krambolo";
    case session::HeaderIs::Damaged:
      return Cut;
  }
  return NotOne;
}

std::string inflation_fault(RecordedSession::Inflated inflated) {
  switch (inflated) {
    case RecordedSession::Inflated::Whole:
      return {};
    case RecordedSession::Inflated::Damaged:
      return Cut;
    case RecordedSession::Inflated::TooLong:
      return " holds more than any recorded session";
  }
  return Cut;
}

// The times a session's events carry, checked as they come: a replay's
// virtual time follows them, so times no session makes would stall it or
// run it away.
class SessionTimes {
 public:
  // Empty while the events so far are a session's; else what no session
  // makes, to follow the file's name.
  std::string after(const session::Event &event) {
    if (const auto *t = std::get_if<session::Ticks>(&event)) return after(*t);
    if (const auto *k = std::get_if<session::Key>(&event)) return after(*k);
    if (const auto *e = std::get_if<session::End>(&event)) return after(*e);
    return {};
  }

 private:
  std::string after(const session::Ticks &t) {
    if (t.step > session::MaxTicksStep)
      return " holds a clock step of " + std::to_string(t.step) + " ms, which no session makes";
    same_readings_ = t.step == 0 ? same_readings_ + 1 : 0;
    if (same_readings_ > session::MaxSameReadings)
      return " holds the clock standing still for more than " +
             std::to_string(session::MaxSameReadings) + " readings, which no session makes";
    clock_ms_ += t.step;
    return {};
  }
  std::string after(const session::Key &k) {
    if (k.at_ms < key_ms_) return " holds a key read before the key before it";
    if (before_clock(k.at_ms))
      return " holds a key read at " + std::to_string(k.at_ms) + " ms, before the clock's " +
             std::to_string(clock_ms_) + " ms";
    key_ms_ = k.at_ms;
    return {};
  }
  std::string after(const session::End &e) {
    if (e.session_ms > session::MaxSessionMs)
      return " holds a session of " + std::to_string(e.session_ms) +
             " ms, longer than any machine counts";
    if (e.session_ms < key_ms_) return " holds a key read after the session's end";
    if (before_clock(e.session_ms))
      return " holds a session of " + std::to_string(e.session_ms) +
             " ms, shorter than its clock's " + std::to_string(clock_ms_) + " ms";
    return {};
  }

  // The clock starts after the session does and counts no more than it
  // (the desktop counts a stall as 1 ms, the session whole). The page
  // counts the session from its own fractional microsecond and the clock
  // from a whole one, so a session's time may lie 1 ms behind the clock's.
  bool before_clock(uint64_t session_ms) const { return session_ms + 1 < clock_ms_; }

  uint64_t clock_ms_ = 0;  // the clock's readings as steps from 0, not wrapped
  uint64_t same_readings_ = 0;
  uint64_t key_ms_ = 0;
};

// Every event whole, up to an End that closes the stream, and each one an
// answer a machine gives; at is where the End begins.
std::string events_fault(const std::vector<uint8_t> &events, session::End &end, size_t &at) {
  session::EventReader walk(events.data(), events.size());
  SessionTimes times;
  for (;;) {
    at = events.size() - walk.left();
    session::Event event;
    switch (walk.next(event)) {
      case session::EventReader::Whole:
        break;
      case session::EventReader::NoMore:
        return Cut;
      case session::EventReader::Broken:
        return walk.code() == session::Code::End ? Cut : NotOne;
    }
    if (std::string impossible = times.after(event); !impossible.empty()) return impossible;
    if (const auto *e = std::get_if<session::End>(&event)) {
      if (!walk.at_end()) return Cut;
      end = *e;
      return {};
    }
  }
}

}  // namespace

bool RecordedSession::load(const uint8_t *header, size_t header_size, Inflated inflated,
                           std::vector<uint8_t> stream, const std::string &name,
                           std::string &error) {
  events_ = std::move(stream);
  session::End end;
  size_t end_at = 0;
  std::string fault = header_fault(header, header_size, pc_, recorder_);
  if (fault.empty()) fault = inflation_fault(inflated);
  if (fault.empty()) fault = events_fault(events_, end, end_at);
  if (!fault.empty()) {
    error = name + fault;
    return false;
  }
  end_ = end_at;
  exit_code_ = end.exit_code;
  session_ms_ = end.session_ms;
  ending_ = end.ending;
  state_json_.assign(end.state_json.data, end.state_json.data + end.state_json.size);
  pixels_.assign(end.pixels.data, end.pixels.data + end.pixels.size);
  dac_.assign(end.dac.data, end.dac.data + end.dac.size);
  reader_ = session::EventReader(events());
  at_end_ = reader_.next(next_) != session::EventReader::Whole;
  return true;
}

template <typename E>
std::optional<E> RecordedSession::take() {
  const E *e = at_end_ ? nullptr : std::get_if<E>(&next_);
  if (!e) return std::nullopt;
  const E taken = *e;
  at_end_ = reader_.next(next_) != session::EventReader::Whole;
  return taken;
}

bool RecordedSession::break_at(uint64_t call) {
  const auto *b = at_end_ ? nullptr : std::get_if<session::Break>(&next_);
  return b && b->call == call && take<session::Break>();
}

namespace {

std::string in_words(const session::Event &event) {
  switch (session::code_of(event)) {
    case session::Code::Ticks:
      return "a clock reading";
    case session::Code::NoKey:
    case session::Code::KeyWaiting:
      return "a look at the keyboard";
    case session::Code::Key:
      return "a key";
    case session::Code::File:
      return "a file read of " + std::to_string(std::get<session::File>(event).buffer.size) +
             " bytes";
    case session::Code::Break:
      return "the run's end from outside";
    case session::Code::End:
      break;
  }
  return "its end";
}

}  // namespace

void RecordedSession::went_another_way(const std::string &asked) {
  if (diverged_) return;
  diverged_ = true;
  divergence_ =
      "the game read " + asked +
      (at_end_ ? " past the recording's end" : " where the recording holds " + in_words(next_));
}

uint32_t RecordedSession::ticks() {
  const auto t = take<session::Ticks>();
  if (!t) went_another_way("the clock");
  return clock_.reading_after(t.value_or(session::Ticks{}));
}

uint16_t RecordedSession::key_ready() {
  if (take<session::KeyWaiting>()) return 1;
  if (!take<session::NoKey>()) went_another_way("the keyboard's state");
  return 0;
}

uint16_t RecordedSession::key(uint64_t &session_ms) {
  const auto k = take<session::Key>();
  if (!k) {
    went_another_way("a key");
    return 0;
  }
  session_ms = k->at_ms;
  return k->key;
}

bool RecordedSession::file_read(void *buffer, uint16_t count) {
  const std::string asked = "a file of " + std::to_string(count) + " bytes";
  // The recording holds the whole buffer the game read into: a read of
  // another size is not the recorded one.
  if (!at_end_ && std::holds_alternative<session::File>(next_) &&
      std::get<session::File>(next_).buffer.size != count)
    went_another_way(asked);
  const auto f = take<session::File>();
  if (!f) {
    went_another_way(asked);
    return false;
  }
  if (f->buffer.size != 0)
    std::memcpy(buffer, f->buffer.data, std::min<size_t>(f->buffer.size, count));
  return f->ok;
}
