// The one place a recorded session (session_format.h) turns into bytes and
// back: each event's fields are listed once (fields() below), and both the
// writer and the checked reader follow that list. Neither touches a file or
// zlib's stream: the writer appends to memory that its caller compresses and
// stores, the reader takes the inflated events, so any target can record
// and check a recording.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "targets/host/session/session_format.h"
#include "virtual_pc/virtual_pc.h"

namespace session {

// Bytes inside the caller's memory or the events being read.
struct Bytes {
  const uint8_t *data = nullptr;
  size_t size = 0;
};

// The events, in the order of their codes (Code is the index plus one).
struct Ticks {
  uint32_t step = 0;  // the reading minus the one before, mod 2^32
};
struct NoKey {};
struct KeyWaiting {};
struct Key {
  uint16_t key = 0;
  uint64_t at_ms = 0;  // the session's time when it was read
};
struct File {
  bool ok = false;  // could be read
  Bytes buffer;     // the game's buffer as the read left it, whole
};
struct End {
  uint8_t exit_code = 0;
  uint64_t session_ms = 0;  // the session's length
  Bytes state_json;
  Bytes pixels;  // PictureBytes
  Bytes dac;     // DacBytes
  // Held after exit_code in the file.
  Ending ending = Ending::Exit;
};
struct Break {
  uint64_t call = 0;  // the call since the event before that was ended from outside
};
using Event = std::variant<Ticks, NoKey, KeyWaiting, Key, File, End, Break>;

inline Code code_of(const Event &event) { return static_cast<Code>(event.index() + 1); }

// Each event's fields after its code byte, in the order the file holds them:
// the table both the writer (EventWriter) and the reader (EventReader)
// follow. c reads or writes one field per call and says whether it could.
template <typename Codec, typename E>
bool fields(Codec &c, E &e) {
  using T = std::remove_const_t<E>;
  if constexpr (std::is_same_v<T, Ticks>) {
    return c.number(e.step);
  } else if constexpr (std::is_same_v<T, Key>) {
    return c.number(e.key) && c.number(e.at_ms);
  } else if constexpr (std::is_same_v<T, File>) {
    return c.flag(e.ok) && c.counted(e.buffer, 0xFFFF);
  } else if constexpr (std::is_same_v<T, End>) {
    return c.byte(e.exit_code) && c.ending(e.ending) && c.number(e.session_ms) &&
           c.counted(e.state_json, std::numeric_limits<size_t>::max()) &&
           c.fixed(e.pixels, PictureBytes) && c.fixed(e.dac, DacBytes);
  } else if constexpr (std::is_same_v<T, Break>) {
    return c.number(e.call);
  } else {
    static_assert(std::is_same_v<T, NoKey> || std::is_same_v<T, KeyWaiting>);
    return true;  // the code alone
  }
}

// The clock as the events hold it: a reading as the step from the one
// before, and back.
class ClockSteps {
 public:
  Ticks step_to(uint32_t reading) {
    const Ticks t{static_cast<uint32_t>(reading - last_)};
    last_ = reading;
    return t;
  }
  uint32_t reading_after(Ticks t) { return last_ += t.step; }

 private:
  uint32_t last_ = 0;
};

// The header of a recording made by this build on the machine pc.
std::array<uint8_t, HeaderLength> header(const VirtualPcConfig &pc, Recorder recorder);

enum class HeaderIs { Ours, NotOne, AnotherBuild, Damaged };
// What the first size bytes of a file are; for Ours, pc is the machine the
// session was recorded on, and recorder the kind that recorded it.
HeaderIs read_header(const uint8_t *file, size_t size, VirtualPcConfig &pc, Recorder &recorder);

// Appends events to out.
class EventWriter {
 public:
  explicit EventWriter(std::vector<uint8_t> &out) : out_(out) {}
  void write(const Event &event);

  // The fields (see fields()).
  bool byte(uint8_t b);
  bool flag(bool b) { return byte(b ? 1 : 0); }
  bool ending(Ending e) { return byte(static_cast<uint8_t>(e)); }
  bool number(uint64_t value);  // LEB128
  bool counted(const Bytes &b, size_t) { return number(b.size) && fixed(b, b.size); }
  bool fixed(const Bytes &b, size_t size);

 private:
  std::vector<uint8_t> &out_;
};

// The machine interface's answers as the events that keep them, appended to
// out: the desktop's recording and the page's both record through it.
class AnswerWriter {
 public:
  explicit AnswerWriter(std::vector<uint8_t> &out) : writer_(out) {}

  void write(const Event &event) { writer_.write(event); }
  void ticks(uint32_t reading) { write(clock_.step_to(reading)); }
  void key_ready(uint16_t answer) { write(answer ? Event{KeyWaiting{}} : Event{NoKey{}}); }
  void key(uint16_t code, uint64_t session_ms) { write(Key{code, session_ms}); }
  void file_read(bool ok, const void *bytes, uint16_t count) {
    write(File{ok, {static_cast<const uint8_t *>(bytes), count}});
  }
  // The run is ended from outside in the call-th call since the last event.
  void break_at(uint64_t call) { write(Break{call}); }
  // What the game left: its code, its length, its state and its picture,
  // and how the recording ended.
  void end(int exit_code, uint64_t session_ms, Bytes state_json, const uint8_t *pixels,
           const uint8_t (*dac)[3], Ending ending) {
    write(End{static_cast<uint8_t>(exit_code),
              session_ms,
              state_json,
              {pixels, PictureBytes},
              {&dac[0][0], DacBytes},
              ending});
  }

 private:
  EventWriter writer_;
  ClockSteps clock_;
};

// Reads events from inflated bytes, each checked whole: a code no writer
// writes, a field cut short or a number beyond its field is no event.
class EventReader {
 public:
  EventReader(const uint8_t *bytes, size_t size) : at_(bytes), end_(bytes + size) {}
  explicit EventReader(Bytes b) : EventReader(b.data, b.size) {}

  enum Read { Whole, NoMore, Broken };
  // The next event: Whole, NoMore at the end of the bytes, Broken when the
  // bytes there are no event (code() says which code they began with).
  Read next(Event &event);
  Code code() const { return code_; }
  bool at_end() const { return at_ == end_; }
  size_t left() const { return static_cast<size_t>(end_ - at_); }

  // The fields (see fields()).
  bool byte(uint8_t &b);
  bool flag(bool &b);
  bool ending(Ending &e);
  template <typename T>
  bool number(T &value) {
    uint64_t v = 0;
    if (!number64(v) || v > std::numeric_limits<T>::max()) return false;
    value = static_cast<T>(v);
    return true;
  }
  bool counted(Bytes &b, size_t most);
  bool fixed(Bytes &b, size_t size);

 private:
  bool number64(uint64_t &value);
  template <size_t... I>
  static bool emplace(size_t index, Event &event, std::index_sequence<I...>) {
    return ((index == I ? (event.emplace<I>(), true) : false) || ...);
  }

  const uint8_t *at_, *end_;
  Code code_ = Code::End;
};

}  // namespace session
