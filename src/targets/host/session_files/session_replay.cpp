#include "targets/host/session_files/session_replay.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <variant>

#include "targets/host/files/regular_file.h"
#include "targets/host/session/session_format.h"

namespace {

enum class Inflated { Whole, Damaged, TooLong };

// At most most_bytes: a stream that would make more is no recording of a
// session, however small its file.
Inflated inflate_all(const std::vector<uint8_t> &in, size_t from, uint64_t most_bytes,
                     std::vector<uint8_t> &out) {
  z_stream zip{};
  if (inflateInit(&zip) != Z_OK) return Inflated::Damaged;
  zip.next_in = const_cast<uint8_t *>(in.data() + from);
  zip.avail_in = static_cast<uInt>(in.size() - from);
  uint8_t chunk[1 << 16];
  int result;
  do {
    zip.next_out = chunk;
    zip.avail_out = sizeof chunk;
    result = inflate(&zip, Z_NO_FLUSH);
    const size_t made = sizeof chunk - zip.avail_out;
    if (out.size() + made > most_bytes) {
      inflateEnd(&zip);
      return Inflated::TooLong;
    }
    out.insert(out.end(), chunk, chunk + made);
  } while (result == Z_OK);
  const bool whole = result == Z_STREAM_END && zip.avail_in == 0;
  inflateEnd(&zip);
  return whole ? Inflated::Whole : Inflated::Damaged;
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

}  // namespace

bool SessionReplay::load(const std::string &path, std::string &error) {
  std::vector<uint8_t> file;
  std::string why;
  int read_error;
  switch (read_regular_file(path, bounds_.file_bytes, file, read_error)) {
    case FileRead::Done:
      break;
    case FileRead::NotAFile:
      why = "not a regular file";
      break;
    case FileRead::TooLong:
      why = "longer than any recorded session";
      break;
    case FileRead::Missing:
    case FileRead::Failed:
      why = std::strerror(read_error);
      break;
  }
  if (!why.empty()) {
    error = "cannot read " + path + ": " + why;
    return false;
  }
  const std::string not_one = path + " is not a recorded session of krambolo";
  const std::string cut = path + " is cut short or damaged";
  // The machine the session was recorded on is the one it replays on.
  switch (session::read_header(file.data(), file.size(), pc_)) {
    case session::HeaderIs::Ours:
      break;
    case session::HeaderIs::NotOne:
      error = not_one;
      return false;
    case session::HeaderIs::AnotherBuild:
      error = path + " was recorded by another build of krambolo";
      return false;
    case session::HeaderIs::Damaged:
      error = cut;
      return false;
  }

  switch (inflate_all(file, session::HeaderLength, bounds_.event_bytes, events_)) {
    case Inflated::Whole:
      break;
    case Inflated::Damaged:
      error = cut;
      return false;
    case Inflated::TooLong:
      error = path + " holds more than any recorded session";
      return false;
  }
  // Every event whole, up to an End that closes the stream, and each one
  // an answer a machine gives.
  session::EventReader walk(events_.data(), events_.size());
  SessionTimes times;
  for (;;) {
    const size_t at = events_.size() - walk.left();
    session::Event event;
    switch (walk.next(event)) {
      case session::EventReader::Whole:
        break;
      case session::EventReader::NoMore:
        error = cut;
        return false;
      case session::EventReader::Broken:
        error = walk.code() == session::Code::End ? cut : not_one;
        return false;
    }
    if (const std::string impossible = times.after(event); !impossible.empty()) {
      error = path + impossible;
      return false;
    }
    if (const auto *e = std::get_if<session::End>(&event)) {
      if (!walk.at_end()) {
        error = cut;
        return false;
      }
      end_ = at;
      exit_code_ = e->exit_code;
      session_ms_ = e->session_ms;
      ending_ = e->ending;
      state_json_.assign(e->state_json.data, e->state_json.data + e->state_json.size);
      pixels_.assign(e->pixels.data, e->pixels.data + e->pixels.size);
      dac_.assign(e->dac.data, e->dac.data + e->dac.size);
      break;
    }
  }
  reader_ = session::EventReader(events());
  at_end_ = reader_.next(next_) != session::EventReader::Whole;
  return true;
}

template <typename E>
std::optional<E> SessionReplay::take() {
  const E *e = at_end_ ? nullptr : std::get_if<E>(&next_);
  if (!e) return std::nullopt;
  const E taken = *e;
  at_end_ = reader_.next(next_) != session::EventReader::Whole;
  return taken;
}

bool SessionReplay::break_at(uint64_t call) {
  const auto *b = at_end_ ? nullptr : std::get_if<session::Break>(&next_);
  return b && b->call == call && take<session::Break>();
}

uint32_t SessionReplay::ticks() {
  const auto t = take<session::Ticks>();
  diverged_ |= !t;
  return clock_.reading_after(t.value_or(session::Ticks{}));
}

uint16_t SessionReplay::key_ready() {
  if (take<session::KeyWaiting>()) return 1;
  diverged_ |= !take<session::NoKey>();
  return 0;
}

uint16_t SessionReplay::key(uint64_t &session_ms) {
  const auto k = take<session::Key>();
  diverged_ |= !k;
  if (!k) return 0;
  session_ms = k->at_ms;
  return k->key;
}

bool SessionReplay::file_read(void *buffer, uint16_t count) {
  const auto f = take<session::File>();
  // The recording holds the whole buffer the game read into: a read of
  // another size is not the recorded one.
  diverged_ |= !f || f->buffer.size != count;
  if (!f) return false;
  if (f->buffer.size != 0)
    std::memcpy(buffer, f->buffer.data, std::min<size_t>(f->buffer.size, count));
  return f->ok;
}
