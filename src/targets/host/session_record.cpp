/*
 * Turns a session's events into bytes and streams them, compressed, into an output file. open()
 * comes first: it writes the plain header and starts the zlib stream. Each event method then
 * appends to pending_ through put() and number(), and drain() hands the bytes to deflate once a
 * chunk has gathered. A failed write while events pass through only clears ok_, so the caller
 * learns of it from finish(), which ends the stream and the file.
 */
#include "targets/host/session_record.h"

#include <array>
#include <cstring>

#include "targets/host/build_id.h"
#include "targets/host/session_format.h"

namespace {
constexpr size_t Chunk = 1 << 16;
}

// An unfinished recording is no recording: the temporary file goes.
SessionRecord::~SessionRecord() {
  // finish() ends the stream itself and clears file_, so the stream is not ended twice.
  if (file_) deflateEnd(&zip_);
}

std::array<uint8_t, session::HeaderLength> session_header(const VirtualPcConfig &pc) {
  std::array<uint8_t, session::HeaderLength> header{};
  uint8_t *h = header.data();
  std::memcpy(h, session::Magic, sizeof session::Magic);
  h += sizeof session::Magic;
  *h++ = session::Version;
  std::memcpy(h, BuildId, session::BuildIdLength);
  h += session::BuildIdLength;
  // Low byte first: 0x378 is stored as 78 03.
  for (uint16_t base : pc.lpt_base) {
    *h++ = static_cast<uint8_t>(base);
    *h++ = static_cast<uint8_t>(base >> 8);
  }
  *h++ = (pc.adlib ? session::HasAdlib : 0) | (pc.mpu401 ? session::HasMpu401 : 0) |
         (pc.sb ? session::HasSb : 0);
  const uLong check = crc32(crc32(0, nullptr, 0), header.data(), session::CheckedLength);
  for (int i = 0; i < 4; ++i) *h++ = static_cast<uint8_t>(check >> (8 * i));
  return header;
}

bool SessionRecord::open(const std::string &path, const VirtualPcConfig &pc, std::string &error) {
  if (!output_.open(path)) {
    error = output_.error();
    return false;
  }
  file_ = output_.stream();
  const std::array<uint8_t, session::HeaderLength> header = session_header(pc);
  ok_ = std::fwrite(header.data(), 1, header.size(), file_) == header.size() &&
        deflateInit(&zip_, Z_BEST_COMPRESSION) == Z_OK;
  if (!ok_) error = "cannot write the header";
  return ok_;
}

void SessionRecord::put(const void *bytes, size_t count) {
  const auto *b = static_cast<const uint8_t *>(bytes);
  pending_.insert(pending_.end(), b, b + count);
  // With Z_NO_FLUSH zlib may hold output back, so events drained here need not be in the file
  // until finish().
  if (pending_.size() >= Chunk) drain(Z_NO_FLUSH);
}

// Seven bits a byte, lowest first, the top bit set while more follow: 300 gives AC 02. Zero still
// takes one byte, and 64 bits need at most ten.
void SessionRecord::number(uint64_t value) {
  uint8_t bytes[10];
  int n = 0;
  do {
    bytes[n] = static_cast<uint8_t>(value & 0x7F);
    value >>= 7;
    if (value != 0) bytes[n] |= 0x80;
    ++n;
  } while (value != 0);
  put(bytes, static_cast<size_t>(n));
}

void SessionRecord::drain(int flush) {
  if (!file_) return;
  zip_.next_in = pending_.data();
  zip_.avail_in = static_cast<uInt>(pending_.size());
  uint8_t out[Chunk];
  int result;
  // A full output buffer may mean deflate has more to give, so it is called again. Z_FINISH must
  // also go on until Z_STREAM_END, unless zlib reports an error.
  do {
    zip_.next_out = out;
    zip_.avail_out = sizeof out;
    result = deflate(&zip_, flush);
    const size_t made = sizeof out - zip_.avail_out;
    if (made > 0 && std::fwrite(out, 1, made, file_) != made) ok_ = false;
  } while (zip_.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END && result >= 0));
  pending_.clear();
}

void SessionRecord::ticks(uint32_t value) {
  const uint8_t code = session::Ticks;
  put(&code, 1);
  // Unsigned subtraction survives the clock's wrap: from 0xFFFFFFFE to 3 is a step of 5.
  number(static_cast<uint32_t>(value - last_ticks_));
  last_ticks_ = value;
}

void SessionRecord::key_ready(uint16_t answer) {
  const uint8_t code = answer ? session::KeyWaiting : session::NoKey;
  put(&code, 1);
}

void SessionRecord::key(uint16_t value, uint64_t session_ms) {
  const uint8_t code = session::Key;
  put(&code, 1);
  number(value);
  number(session_ms);
}

void SessionRecord::break_at(uint64_t call) {
  const uint8_t code = session::Break;
  put(&code, 1);
  number(call);
}

// The buffer is stored even when ok is false, so count bytes must be readable either way.
void SessionRecord::file_read(bool ok, const void *bytes, uint16_t count) {
  const uint8_t head[2] = {session::File, static_cast<uint8_t>(ok ? 1 : 0)};
  put(head, 2);
  number(count);
  put(bytes, count);
}

bool SessionRecord::finish(int exit_code, uint64_t session_ms, const std::string &state_json,
                           const uint8_t *pixels, const uint8_t (*dac)[3]) {
  if (!file_) return false;
  // Just the low byte of the exit code is kept: -1 is stored as 255.
  const uint8_t head[2] = {session::End, static_cast<uint8_t>(exit_code)};
  put(head, 2);
  number(session_ms);
  number(state_json.size());
  put(state_json.data(), state_json.size());
  put(pixels, 320 * 200);
  put(dac, 256 * 3);
  drain(Z_FINISH);
  deflateEnd(&zip_);
  // From here a second finish() returns false, and the destructor leaves the stream alone.
  file_ = nullptr;
  ok_ = output_.commit() && ok_;
  return ok_;
}
