/*
 * Loads a recorded session and then plays its events back one at a time. load() reads the file,
 * checks the header, inflates the rest into events_ and walks it once to set end_ and the closing
 * state. The other reads rely on its having returned true: they share the position at_, which
 * moves over the events before end_, and decode without checking lengths again because the walk
 * has found each event whole.
 */
#include "targets/host/session_replay.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>

#include "targets/host/build_id.h"
#include "targets/host/session_format.h"

namespace {

enum class Inflated { Whole, Damaged, TooLong };

// At most MaxEventBytes: a stream that would make more is no recording of a
// session, however small its file.
Inflated inflate_all(const std::vector<uint8_t> &in, size_t from, std::vector<uint8_t> &out) {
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
    if (out.size() + made > session::MaxEventBytes) {
      inflateEnd(&zip);
      return Inflated::TooLong;
    }
    out.insert(out.end(), chunk, chunk + made);
  } while (result == Z_OK);
  // Bytes left over after the stream's end count as damage too. A stream cut short leaves the loop
  // with Z_BUF_ERROR, since inflate can make no progress without input.
  const bool whole = result == Z_STREAM_END && zip.avail_in == 0;
  inflateEnd(&zip);
  return whole ? Inflated::Whole : Inflated::Damaged;
}

// The whole file, if it is a regular one of at most MaxFileBytes; never
// blocks (a FIFO) and never reads a device.
bool read_file(const std::string &path, std::vector<uint8_t> &bytes, std::string &why) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  struct stat st;
  // Asked of the open descriptor, not the path, so the file checked is the file read even if the
  // path is replaced meanwhile.
  bool ok = ::fstat(fd, &st) == 0;
  if (!ok) {
    why = std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    why = "not a regular file";
    ok = false;
  } else if (static_cast<uint64_t>(st.st_size) > session::MaxFileBytes) {
    why = "longer than any recorded session";
    ok = false;
  }
  if (ok) {
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    // Fewer bytes than st_size can arrive if the file shrank; the zeros from the first resize must
    // not pass for content.
    bytes.resize(got);
  }
  ::close(fd);
  return ok;
}

// Walks the events once to find End and to check that every event is whole.
class Walk {
 public:
  explicit Walk(const std::vector<uint8_t> &e) : e_(e) {}
  bool byte(uint8_t &b) {
    if (at_ >= e_.size()) return false;
    b = e_[at_++];
    return true;
  }
  bool number(uint64_t &v) {
    v = 0;
    // Seven bits a byte, lowest group first, the high bit meaning that more follow: AC 02 gives
    // 0x2C + (2 << 7) = 300. A tenth byte that still asks for more fails.
    for (int shift = 0; shift < 64; shift += 7) {
      uint8_t b;
      if (!byte(b)) return false;
      v |= uint64_t{b & 0x7Fu} << shift;
      if (!(b & 0x80)) return true;
    }
    return false;
  }
  bool skip(uint64_t n) {
    // Compared with what is left, because at_ + n could wrap for a huge n.
    if (n > e_.size() - at_) return false;
    at_ += n;
    return true;
  }
  size_t at() const { return at_; }

 private:
  const std::vector<uint8_t> &e_;
  size_t at_ = 0;
};

}  // namespace

bool SessionReplay::load(const std::string &path, std::string &error) {
  std::vector<uint8_t> file;
  std::string why;
  if (!read_file(path, file, why)) {
    error = "cannot read " + path + ": " + why;
    return false;
  }
  const std::string not_one = path + " is not a recorded session of krambolo";
  if (file.size() < size_t(session::HeaderLength) ||
      std::memcmp(file.data(), session::Magic, sizeof session::Magic) != 0) {
    error = not_one;
    return false;
  }
  const uint8_t *h = file.data() + sizeof session::Magic;
  // Tested before the checksum, so a recording of another build is reported as such and not as
  // damaged.
  if (*h++ != session::Version || std::memcmp(h, BuildId, session::BuildIdLength) != 0) {
    error = path + " was recorded by another build of krambolo";
    return false;
  }
  h += session::BuildIdLength;
  const std::string cut = path + " is cut short or damaged";
  uLong stored = 0;
  // Stored low byte first: 78 56 34 12 gives 0x12345678.
  for (int i = 0; i < 4; ++i) stored |= uLong{file[session::CheckedLength + i]} << (8 * i);
  // h[4] is the device byte, after two bases of two bytes each. An unknown device bit is refused
  // even when the checksum matches.
  if (crc32(crc32(0, nullptr, 0), file.data(), session::CheckedLength) != stored ||
      (h[4] & ~session::AllDevices) != 0) {
    error = cut;
    return false;
  }
  // The machine the session was recorded on is the one it replays on.
  for (uint16_t &base : pc_.lpt_base) {
    base = static_cast<uint16_t>(h[0] | h[1] << 8);
    h += 2;
  }
  pc_.adlib = *h & session::HasAdlib;
  pc_.mpu401 = *h & session::HasMpu401;
  pc_.sb = *h & session::HasSb;

  switch (inflate_all(file, session::HeaderLength, events_)) {
    case Inflated::Whole:
      break;
    case Inflated::Damaged:
      error = cut;
      return false;
    case Inflated::TooLong:
      error = path + " holds more than any recorded session";
      return false;
  }
  Walk walk(events_);
  for (;;) {
    uint8_t code;
    uint64_t n;
    if (!walk.byte(code)) {
      error = cut;
      return false;
    }
    bool whole = true;
    switch (code) {
      case session::Ticks:
      case session::Break:
        whole = walk.number(n);
        break;
      case session::Key:
        whole = walk.number(n) && walk.number(n);
        break;
      case session::NoKey:
      case session::KeyWaiting:
        break;
      case session::File: {
        uint8_t ok;
        whole = walk.byte(ok) && walk.number(n) && n <= 0xFFFF && walk.skip(n);
        break;
      }
      case session::End: {
        // at() is already past the code, so one less makes end_ the index of End itself and keeps
        // it out of the replayed events.
        end_ = walk.at() - 1;
        uint8_t code_byte;
        uint64_t length;
        // After the JSON exactly 64768 bytes must remain, 64000 for pixels_ and 768 for dac_; one
        // more or one less is refused.
        if (!walk.byte(code_byte) || !walk.number(session_ms_) || !walk.number(length) ||
            !walk.skip(length) || events_.size() - walk.at() != 320 * 200 + 768) {
          error = cut;
          return false;
        }
        exit_code_ = code_byte;
        const size_t json = walk.at() - length;
        state_json_.assign(events_.begin() + json, events_.begin() + walk.at());
        pixels_.assign(events_.begin() + walk.at(), events_.begin() + walk.at() + 320 * 200);
        dac_.assign(events_.begin() + walk.at() + 320 * 200, events_.end());
        return true;
      }
      default:
        whole = false;
    }
    if (!whole) {
      error = not_one;
      return false;
    }
  }
}

uint8_t SessionReplay::next_event() const {
  return at_ < end_ ? events_[at_] : uint8_t{session::End};
}

// Takes the code byte if it is the one asked for. Otherwise it sets diverged_ and leaves at_
// alone, so the same event is still next.
bool SessionReplay::next(uint8_t code) {
  if (at_ >= end_ || events_[at_] != code) {
    diverged_ = true;
    return false;
  }
  ++at_;
  return true;
}

uint64_t SessionReplay::number() {
  uint64_t v = 0;
  for (int shift = 0; at_ < end_; shift += 7) {
    const uint8_t b = events_[at_++];
    v |= uint64_t{b & 0x7Fu} << shift;
    if (!(b & 0x80)) break;
  }
  return v;
}

// A Break for another call is put back whole by returning at_ to its code byte, so a later try can
// match it. A mismatch here does not count as divergence.
bool SessionReplay::break_at(uint64_t call) {
  if (at_ >= end_ || events_[at_] != session::Break) return false;
  const size_t event = at_++;
  if (number() == call) return true;
  at_ = event;
  return false;
}

uint32_t SessionReplay::ticks() {
  // The recording holds steps, not times: a step of 18 after 100 gives 118. On divergence the
  // clock stays at its last value.
  if (next(session::Ticks)) ticks_ += static_cast<uint32_t>(number());
  return ticks_;
}

uint16_t SessionReplay::key_ready() {
  if (at_ < end_ && events_[at_] == session::KeyWaiting) {
    ++at_;
    return 1;
  }
  next(session::NoKey);
  return 0;
}

uint16_t SessionReplay::key(uint64_t &session_ms) {
  if (!next(session::Key)) return 0;
  const uint16_t code = static_cast<uint16_t>(number());
  session_ms = number();
  return code;
}

bool SessionReplay::file_read(void *buffer, uint16_t count) {
  if (!next(session::File)) return false;
  const bool ok = events_[at_++] != 0;
  const uint64_t n = number();
  std::memcpy(buffer, events_.data() + at_, n < count ? n : count);
  // Moves by the recorded length, whatever count was, so at_ lands on the next event's code.
  at_ += n;
  return ok;
}
