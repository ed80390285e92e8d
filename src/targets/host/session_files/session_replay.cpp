#include "targets/host/session_files/session_replay.h"

#include <zlib.h>

#include <cstring>
#include <utility>
#include <vector>

#include "targets/host/files/regular_file.h"
#include "targets/host/session/session_format.h"

namespace {

using Inflated = RecordedSession::Inflated;

// The file's bytes, or false with the line that says why they cannot be
// had.
bool read_recording(const std::string &path, uint64_t most_bytes, std::vector<uint8_t> &file,
                    std::string &error) {
  std::string why;
  int read_error;
  switch (read_regular_file(path, most_bytes, file, read_error)) {
    case FileRead::Done:
      return true;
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
  error = "cannot read " + path + ": " + why;
  return false;
}

// At most most_bytes: a stream that would make more is no recording of a
// session, however small its file.
Inflated inflate_all(const uint8_t *in, size_t count, uint64_t most_bytes,
                     std::vector<uint8_t> &out) {
  z_stream zip{};
  if (inflateInit(&zip) != Z_OK) return Inflated::Damaged;
  zip.next_in = const_cast<uint8_t *>(in);
  zip.avail_in = static_cast<uInt>(count);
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

}  // namespace

bool SessionReplay::load(const std::string &path, std::string &error) {
  std::vector<uint8_t> file;
  return read_recording(path, bounds_.file_bytes, file, error) &&
         load(file.data(), file.size(), path, error);
}

bool SessionReplay::load(const uint8_t *bytes, size_t count, const std::string &name,
                         std::string &error) {
  // Bytes too few for a header have no events to inflate; the header's
  // check, which comes first, tells what they are.
  std::vector<uint8_t> events;
  const size_t header = session::HeaderLength;
  const Inflated inflated =
      count < header ? Inflated::Damaged
                     : inflate_all(bytes + header, count - header, bounds_.event_bytes, events);
  return RecordedSession::load(bytes, count, inflated, std::move(events), name, error);
}
