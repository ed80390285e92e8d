/*
 * Turns a recorded session's header and events into bytes and back. header() and read_header()
 * share one layout, closed by a CRC-32 of the bytes before it. For events, the writer puts out a
 * code byte and then what fields() lists, and the reader walks the same list, so both keep one
 * order. A field that cannot be read returns false, which stops the fields after it and makes
 * next() answer Broken.
 */
#include "targets/host/session/session_codec.h"

#include <zlib.h>

#include <cstring>
#include <type_traits>

#include "targets/host/session/build_id.h"

namespace session {

namespace {

uLong header_check(const uint8_t *header) {
  return crc32(crc32(0, nullptr, 0), header, CheckedLength);
}

// The fields header() writes, in its order, make the lengths the format
// names: a field added or grown there fails to build until they agree.
constexpr size_t LptFields = std::extent_v<decltype(VirtualPcConfig::lpt_base)>;
static_assert(sizeof Magic + sizeof Version + BuildIdLength + LptFields * sizeof(uint16_t) +
                  sizeof(uint8_t) + sizeof(Recorder) ==
              CheckedLength);
static_assert(CheckedLength + sizeof(uint32_t) == HeaderLength);

}  // namespace

std::array<uint8_t, HeaderLength> header(const VirtualPcConfig &pc, Recorder recorder) {
  std::array<uint8_t, HeaderLength> header{};
  uint8_t *h = header.data();
  std::memcpy(h, Magic, sizeof Magic);
  h += sizeof Magic;
  *h++ = Version;
  std::memcpy(h, BuildId, BuildIdLength);
  h += BuildIdLength;
  // Low byte first: 0x0378 is stored as 78 03, and read_header() joins the two bytes the same way.
  for (uint16_t base : pc.lpt_base) {
    *h++ = static_cast<uint8_t>(base);
    *h++ = static_cast<uint8_t>(base >> 8);
  }
  *h++ = (pc.adlib ? HasAdlib : 0) | (pc.mpu401 ? HasMpu401 : 0) | (pc.sb ? HasSb : 0);
  *h++ = static_cast<uint8_t>(recorder);
  // Taken last, since it covers every byte written so far.
  const uLong check = header_check(header.data());
  for (int i = 0; i < 4; ++i) *h++ = static_cast<uint8_t>(check >> (8 * i));
  return header;
}

// pc and recorder are written only after all the checks, so any result but Ours leaves them as
// they were.
HeaderIs read_header(const uint8_t *file, size_t size, VirtualPcConfig &pc, Recorder &recorder) {
  if (size < size_t(HeaderLength) || std::memcmp(file, Magic, sizeof Magic) != 0)
    return HeaderIs::NotOne;
  // Another version's header may be laid out otherwise, so its check is not
  // ours to make; in ours, the check comes before the build id, so that a
  // damaged byte of the id reads as damage, not as another build.
  const uint8_t *h = file + sizeof Magic;
  if (*h++ != Version) return HeaderIs::AnotherBuild;
  uLong stored = 0;
  for (int i = 0; i < 4; ++i) stored |= uLong{file[CheckedLength + i]} << (8 * i);
  if (header_check(file) != stored) return HeaderIs::Damaged;
  if (std::memcmp(h, BuildId, BuildIdLength) != 0) return HeaderIs::AnotherBuild;
  h += BuildIdLength;
  // A matching check only shows the bytes are unchanged; unknown device bits or a recorder out of
  // range are still refused before the cast below.
  if ((h[4] & ~AllDevices) != 0 || h[5] == 0 || h[5] > LastRecorder) return HeaderIs::Damaged;
  for (uint16_t &base : pc.lpt_base) {
    base = static_cast<uint16_t>(h[0] | h[1] << 8);
    h += 2;
  }
  pc.adlib = *h & HasAdlib;
  pc.mpu401 = *h & HasMpu401;
  pc.sb = *h & HasSb;
  recorder = static_cast<Recorder>(h[1]);
  return HeaderIs::Ours;
}

// ---- writing --------------------------------------------------------------------

void EventWriter::write(const Event &event) {
  byte(static_cast<uint8_t>(code_of(event)));
  std::visit([this](const auto &e) { fields(*this, e); }, event);
}

bool EventWriter::byte(uint8_t b) {
  out_.push_back(b);
  return true;
}

// Seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes AC 02. The
// loop tests at its end so that 0 still takes one byte.
bool EventWriter::number(uint64_t value) {
  do {
    uint8_t b = static_cast<uint8_t>(value & 0x7F);
    value >>= 7;
    if (value != 0) b |= 0x80;
    out_.push_back(b);
  } while (value != 0);
  return true;
}

bool EventWriter::fixed(const Bytes &b, size_t size) {
  if (size != 0) out_.insert(out_.end(), b.data, b.data + size);
  return true;
}

// ---- reading --------------------------------------------------------------------

EventReader::Read EventReader::next(Event &event) {
  const uint8_t *const start = at_;
  uint8_t code;
  if (!byte(code)) return NoMore;
  code_ = static_cast<Code>(code);
  // Code 1 picks the variant's first type. Code 0 wraps to a huge index that, like a code past the
  // last type, matches none, so the event is Broken before any field is read.
  const bool whole =
      emplace(size_t{code} - 1, event, std::make_index_sequence<std::variant_size_v<Event>>{}) &&
      std::visit([this](auto &e) { return fields(*this, e); }, event);
  if (whole) return Whole;
  // Back to the code byte, so left() still counts the broken event whole; code_ keeps the code it
  // began with.
  at_ = start;
  return Broken;
}

bool EventReader::byte(uint8_t &b) {
  if (at_ == end_) return false;
  b = *at_++;
  return true;
}

bool EventReader::flag(bool &b) {
  uint8_t v;
  if (!byte(v) || v > 1) return false;
  b = v != 0;
  return true;
}

bool EventReader::ending(Ending &e) {
  uint8_t v;
  if (!byte(v) || v > LastEnding) return false;
  e = static_cast<Ending>(v);
  return true;
}

// Undoes the writer's number(): AC 02 gives 0x2C + (2 << 7) = 300. A tenth byte that still asks
// for more ends the loop and is refused, so a value never outgrows 64 bits.
bool EventReader::number64(uint64_t &value) {
  value = 0;
  for (int shift = 0; shift < 64; shift += 7) {
    uint8_t b;
    if (!byte(b)) return false;
    // The tenth byte holds the top bit alone.
    if (shift == 63 && (b & 0x7E) != 0) return false;
    value |= uint64_t{b & 0x7Fu} << shift;
    if (!(b & 0x80)) return true;
  }
  return false;
}

bool EventReader::counted(Bytes &b, size_t most) {
  size_t size;
  return number(size) && size <= most && fixed(b, size);
}

// Compares with what is left rather than moving at_ first, so a huge size cannot carry the pointer
// past end_. b points into the events without a copy and is valid only as long as they are.
bool EventReader::fixed(Bytes &b, size_t size) {
  if (size > static_cast<size_t>(end_ - at_)) return false;
  b = {at_, size};
  at_ += size;
  return true;
}

}  // namespace session
